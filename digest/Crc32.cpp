// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Crc32.h"

#include "Kernels.h"

namespace digest {

namespace {

// Slicing by 16: table[k][b] is the CRC register after byte b is followed by
// k zero bytes, so that 16 bytes are folded in with 16 independent lookups
// instead of a chain of 16 dependent ones. Built by the compiler.
struct Tables {
    std::uint32_t table[16][256];
};

constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b;
        for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ ((r & 1u) != 0 ? 0xEDB88320u : 0u);
        t.table[0][b] = r;
    }
    for (int k = 1; k < 16; ++k) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t previous = t.table[k - 1][b];
            t.table[k][b] = (previous >> 8) ^ t.table[0][previous & 0xFFu];
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();

// The little-endian 32-bit word at `p`, assembled from its bytes: the same
// on any host, and one load where the host is little-endian.
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::uint32_t crc32Portable(std::uint32_t reg, const std::uint8_t* bytes, std::size_t count) {
    const auto& t = kTables.table;
    std::uint32_t r = reg;
    while (count >= 16) {
        const std::uint32_t a = le32(bytes) ^ r;
        const std::uint32_t b = le32(bytes + 4);
        const std::uint32_t c = le32(bytes + 8);
        const std::uint32_t d = le32(bytes + 12);
        r = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^ t[12][a >> 24] ^
            t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^ t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^
            t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
            t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^ t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
        bytes += 16;
        count -= 16;
    }
    while (count > 0) {
        r = (r >> 8) ^ t[0][(r ^ *bytes) & 0xFFu];
        ++bytes;
        --count;
    }
    return r;
}

void Crc32::update(const std::uint8_t* bytes, std::size_t count) {
    register_ = kernels().crc32(register_, bytes, count);
}

void Crc32::finish(std::uint8_t* digest) const {
    const std::uint32_t crc = value();
    digest[0] = static_cast<std::uint8_t>(crc >> 24);
    digest[1] = static_cast<std::uint8_t>(crc >> 16);
    digest[2] = static_cast<std::uint8_t>(crc >> 8);
    digest[3] = static_cast<std::uint8_t>(crc);
}

}  // namespace digest
