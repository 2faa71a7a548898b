// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The columns that a terminal gives to text, for lines that stay within
// their width.
#pragma once

#include <cstddef>

namespace text {

// The columns a terminal gives to the character `point`: 2 for an East
// Asian wide or fullwidth character, 1 for any other.
int columnsOf(char32_t point);
// The columns of `length` bytes of valid UTF-8 text.
std::size_t columnsOf(const char* text, std::size_t length);

}  // namespace text
