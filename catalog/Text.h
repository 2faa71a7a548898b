// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What every catalogue's text must be before any format reads it, and how a
// byte offset in it becomes a line and a column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CatalogError.h"

namespace catalog {

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// 3 when `bytes` start with the UTF-8 byte-order mark, otherwise 0.
std::size_t byteOrderMarkLength(const char* bytes, std::size_t size);

// True for a code point that XML allows in a document: tab, line feed,
// carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to
// U+10FFFF.
inline bool isXmlCharacter(std::uint32_t point) {
    if (point < 0x20) return point == 0x09 || point == 0x0A || point == 0x0D;
    if (point < 0xD800) return true;
    if (point < 0xE000) return false;
    if (point < 0x10000) return point <= 0xFFFD;
    return point <= 0x10FFFF;
}

struct TextCheck {
    bool valid;
    std::size_t offset;   // of the first fault
    Reason reason;        // kBadUtf8 or kBadCharacter
    std::uint32_t point;  // the code point not allowed, for kBadCharacter
};

// Checks that `bytes` are UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF) holding only characters that XML allows. The text format
// is held to the same: every name that a catalogue gives is shown as text.
TextCheck checkText(const char* bytes, std::size_t size);

// Writes the UTF-8 form of `point` (a valid code point) to `out`, which has
// room for 4 bytes, and returns its length.
std::size_t putUtf8(std::uint32_t point, char* out);

// The 1-based line and column of `offset` in the text: lines end at line
// feeds, and the column counts characters, not bytes, from the line's start
// (a byte-order mark at the start is none).
void placeOf(const char* bytes, std::size_t offset, std::uint32_t& line, std::uint32_t& column);

}  // namespace catalog
