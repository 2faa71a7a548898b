// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// How d88list shows disk names and paths: always as valid UTF-8 with no
// control character, and never two ways of reading one text. Disk names are
// decoded as Shift-JIS (code page 932), paths as UTF-8.
#pragma once

#include <cstddef>

#include "d88list/Output.h"

namespace d88list {

// How a shown name or path is escaped, for the text or inside a JSON
// string. In both, '"' and '\' are escaped. Text shows a byte that does not
// decode, and each byte of a control character (C0, DEL and C1), as \xNN;
// JSON shows control characters as \u00NN and a byte that does not decode
// as U+FFFD.
enum class Escapes { kText, kJson };

// The character of code page 932 that starts at `bytes` (`left` bytes
// long, at least 1): its length, 1 or 2, with its code point in `point`; 0
// when no character starts there. Lead bytes of the user-defined area
// (0xF0 to 0xF9) start none.
std::size_t decodeShiftJis(const unsigned char* bytes, std::size_t left, char32_t& point);

// The UTF-8 sequence that starts at `bytes`: its length, 1 to 4, with its
// code point in `point`; 0 for a byte that starts no valid sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(const unsigned char* bytes, std::size_t left, char32_t& point);

// A disk name as stored, `length` bytes, decoded as Shift-JIS.
void putDiskName(Output& out, const char* name, std::size_t length, Escapes escapes);
// A zero-terminated path, as UTF-8. On Windows the text form shows a
// backslash as it is: there it is the path's separator.
void putPath(Output& out, const char* path, Escapes escapes);

// True when the zero-terminated `text` is valid UTF-8 through and through.
bool isUtf8(const char* text);

// The columns a terminal gives to the character `point`: 2 for an East
// Asian wide or fullwidth character, 1 for any other.
int columnsOf(char32_t point);
// The columns of `length` bytes of valid UTF-8 text.
std::size_t columnsOf(const char* text, std::size_t length);

}  // namespace d88list
