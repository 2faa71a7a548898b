// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A fault as the readers meet it: a reason at a byte offset of the
// catalogue's text. The set turns it into a CatalogError, with the line and
// the column, while it still holds the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CatalogError.h"

namespace catalog {

struct Failure {
    Reason reason = Reason::kNoRootElement;
    std::size_t offset = 0;
    // The text argument: a run of the catalogue's bytes, or a fixed literal.
    std::size_t argumentOffset = 0;
    std::size_t argumentLength = 0;
    const char* literal = nullptr;
    std::int64_t number = 0;
};

// The limits of every format: a name or a value, and the nesting.
constexpr std::size_t kMaxLength = 65536;
constexpr int kMaxDepth = 64;

}  // namespace catalog
