// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// MD5 (RFC 1321): a 16-byte digest of a message of any length. Kept for
// telling a dump from a known one, as lists of known disks give it; not for
// anything that an adversary could try to forge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MessageBlocks.h"

namespace digest {

class Md5 {
  public:
    static constexpr std::size_t kDigestSize = 16;

    Md5() { reset(); }

    // Starts over, as a new object would.
    void reset();
    // Feeds `count` bytes. Any split of a message into updates gives the
    // same digest as one update of all of it; `bytes` may be null when
    // `count` is 0. Whole 64-byte blocks are hashed straight from `bytes`.
    void update(const std::uint8_t* bytes, std::size_t count);
    // Pads the message, writes its digest to digest[0..15] and starts over,
    // so that the object is ready for the next message.
    void finish(std::uint8_t* digest);

  private:
    void hashBlocks(const std::uint8_t* blocks, std::size_t count);

    std::uint32_t state_[4];
    std::uint64_t length_;                     // bytes fed so far
    std::uint8_t pending_[kMessageBlockSize];  // the bytes of an incomplete block
    std::size_t pendingCount_;
};

}  // namespace digest
