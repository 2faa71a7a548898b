// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The browser's side of SystemFile: the page's script places the chosen
// file's bytes in the module's memory and hands them over here. Every open,
// whatever its path, opens those bytes.
#pragma once

#include <cstdint>

namespace d88 {

// The bytes that the next SystemFile::open reads: `size` bytes at `bytes`,
// owned by the caller and kept unchanged while a file is open on them. A
// null `bytes` with size 0 takes them away: an open then gives ENOENT.
void placeWebFile(const std::uint8_t* bytes, std::int64_t size);

// The bytes that reads have delivered from placed bytes since the module
// started, whatever was placed: the page tells from it how much of a file a
// listing read.
std::int64_t webFileBytesDelivered();

}  // namespace d88
