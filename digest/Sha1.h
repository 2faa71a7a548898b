// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SHA-1 (RFC 3174, FIPS 180-4): a 20-byte digest of a message of any
// length. Kept for telling a dump from a known one, as lists of known disks
// give it; not for anything that an adversary could try to forge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MessageBlocks.h"

namespace digest {

class Sha1 {
  public:
    static constexpr std::size_t kDigestSize = 20;

    Sha1() { reset(); }

    // Starts over, as a new object would.
    void reset();
    // Feeds `count` bytes. Any split of a message into updates gives the
    // same digest as one update of all of it; `bytes` may be null when
    // `count` is 0. Whole 64-byte blocks are hashed straight from `bytes`.
    void update(const std::uint8_t* bytes, std::size_t count);
    // Pads the message, writes its digest to digest[0..19] and starts over,
    // so that the object is ready for the next message.
    void finish(std::uint8_t* digest);

    // Feeds the same `count` bytes to `first` and `second`, which have been
    // fed as many bytes as each other (not necessarily the same ones): the
    // two take their blocks together, which costs little more than one
    // where the CPU has the SHA extensions.
    static void updateBoth(Sha1& first, Sha1& second, const std::uint8_t* bytes, std::size_t count);

  private:
    std::uint32_t state_[5];
    std::uint64_t length_;                     // bytes fed so far
    std::uint8_t pending_[kMessageBlockSize];  // the bytes of an incomplete block
    std::size_t pendingCount_;
};

}  // namespace digest
