// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The columns that a terminal gives to text, counted from a table compiled
// in (ColumnTable.inc, from the Unicode Character Database), so that a line
// is as wide on every system: Windows and WebAssembly have no wcwidth, and
// no two C libraries agree. The count is a Japanese terminal's, and never
// less than another terminal's.
#pragma once

#include <cstddef>

namespace text {

// The columns of the character `point`: 0 for a combining mark or a format
// character; 2 for an East Asian wide, fullwidth or ambiguous character
// (a Japanese terminal shows ★, ○, ①, Greek and box drawing in two) and
// for an emoji shown as emoji; 1 for any other.
int columnsOf(char32_t point);

// The columns of `length` bytes of UTF-8 text. A byte that does not decode
// takes 1; an emoji that is text by default takes 2 where U+FE0F (the
// emoji presentation selector) follows it.
std::size_t columnsOf(const char* text, std::size_t length);

// The bytes of the character at the start of `text` (`length` bytes, at
// least 1) and of the characters of no width that follow it: the least
// that a line can be broken after without parting a mark from its letter.
std::size_t clusterLength(const char* text, std::size_t length);

}  // namespace text
