// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What MD5 and SHA-1 share: a message fed in pieces of any size is hashed
// in 64-byte blocks, straight from the caller's bytes wherever a block lies
// whole in them, and ends with the same padding but for the byte order of
// its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace digest {

constexpr std::size_t kMessageBlockSize = 64;
// The most padding a message ends with: 0x80, 63 zero bytes, the length.
constexpr std::size_t kMaxPadding = kMessageBlockSize + 8;

// Feeds `count` bytes (1 or more): completes the pending block first, hands
// every whole block of `bytes` to hashBlocks(blocks, blockCount) where it
// lies, and keeps what is left as the pending block.
template <typename HashBlocks>
void feedBlocks(std::uint8_t (&pending)[kMessageBlockSize], std::size_t& pendingCount,
                const std::uint8_t* bytes, std::size_t count, HashBlocks hashBlocks) {
    if (pendingCount > 0) {
        const std::size_t room = kMessageBlockSize - pendingCount;
        const std::size_t taken = count < room ? count : room;
        std::memcpy(pending + pendingCount, bytes, taken);
        pendingCount += taken;
        bytes += taken;
        count -= taken;
        if (pendingCount < kMessageBlockSize) return;
        hashBlocks(pending, 1);
        pendingCount = 0;
    }
    hashBlocks(bytes, count / kMessageBlockSize);
    const std::size_t rest = count % kMessageBlockSize;
    if (rest > 0) std::memcpy(pending, bytes + (count - rest), rest);
    pendingCount = rest;
}

// Writes to `padding` the end of a message of `length` bytes, `pendingCount`
// of them in its incomplete block: 0x80, zero bytes up to 8 before a block's
// end, then the length in bits, its most significant byte first when
// `bigEndian`, else its least. Returns the bytes written.
inline std::size_t messagePadding(std::uint64_t length, std::size_t pendingCount, bool bigEndian,
                                  std::uint8_t (&padding)[kMaxPadding]) {
    const std::uint64_t bits = length * 8;
    const std::size_t zeroTo = (pendingCount < 56 ? 56 : 120) - pendingCount;
    std::memset(padding, 0, zeroTo);
    padding[0] = 0x80;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t shift = 8 * (bigEndian ? 7 - k : k);
        padding[zeroTo + k] = static_cast<std::uint8_t>(bits >> shift);
    }
    return zeroTo + 8;
}

}  // namespace digest
