// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The hash lines of d88list's text listing, as the tests expect them: kept
// apart from D88ListSupport.h, whose d88list() would hide the namespace of
// the hashes.
#pragma once

#include <string>
#include <vector>

#include "D88ImageBuilder.h"

// The three lines that close an image in the text listing: the CRC-32 and
// MD5, the SHA-1, and the data SHA-1 of `length` bytes of `file` from
// `offset` on, as far as the file holds them. Computed with the hashes that
// the hash tests check against published vectors.
std::string hashLines(const Bytes& file, std::size_t offset, std::size_t length);

// The SHA-1 of `bytes` in lower-case hex digits, as d88list's JSON gives it.
std::string sha1Hex(const Bytes& bytes);

// The CRC-32 of `bytes` in eight lower-case hex digits.
std::string crc32Hex(const Bytes& bytes);

// `all` without the lines that hashLines gives.
std::vector<std::string> withoutHashLines(const std::vector<std::string>& all);
