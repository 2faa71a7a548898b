// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A digest as it is written down: two lower-case hex digits per byte, in
// the digest's own byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest {

// Writes the `size` bytes of `digest` as 2 * size lower-case hex digits to
// `text`, followed by a terminating zero.
void toHex(const std::uint8_t* digest, std::size_t size, char* text);

}  // namespace digest
