// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Where shown text goes: a function that takes each piece, so that a tool
// writes names and paths into its own output, whatever that is.
#pragma once

#include <cstddef>

namespace text {

struct Sink {
    // Takes `length` bytes, a whole number of characters; cannot fail.
    void (*put)(void* context, const char* bytes, std::size_t length);
    void* context;
};

}  // namespace text
