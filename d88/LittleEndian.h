// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Little-endian field decoding. Every multi-byte D88 field is assembled from its
// bytes, so the value is the same on any host.
#pragma once

#include <cstdint>

namespace d88 {

// The unsigned 16-bit value of bytes[0..1]: 0 to 65535.
inline std::int32_t readLe16(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(bytes[0]) | (static_cast<std::int32_t>(bytes[1]) << 8);
}

// The 32-bit value of bytes[0..3], taken as a signed integer: offsets and sizes
// with the top bit set come out negative, and callers turn those away.
inline std::int32_t readLe32(const std::uint8_t* bytes) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    // Two's-complement reinterpretation without implementation-defined conversion.
    return value <= 0x7FFFFFFFu ? static_cast<std::int32_t>(value)
                                : -static_cast<std::int32_t>(~value) - 1;
}

}  // namespace d88
