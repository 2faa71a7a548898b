// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// CRC-32 as zip, PNG, gzip and zlib's crc32 compute it (the ISO-HDLC
// parameters): the polynomial 0x04C11DB7 taken bit-reflected (0xEDB88320),
// bytes fed least significant bit first, the register started at 0xFFFFFFFF
// and the result inverted. The check value of the nine bytes "123456789" is
// 0xCBF43926.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest {

class Crc32 {
  public:
    static constexpr std::size_t kDigestSize = 4;

    Crc32() = default;

    // Starts over, as a new object would.
    void reset() { register_ = 0xFFFFFFFFu; }
    // Feeds `count` bytes. Any split of a message into updates gives the
    // same CRC as one update of all of it; `bytes` may be null when
    // `count` is 0.
    void update(const std::uint8_t* bytes, std::size_t count);
    // The CRC of the bytes fed so far. The object is left as it was: more
    // bytes may follow.
    std::uint32_t value() const { return ~register_; }
    // Writes the CRC to digest[0..3], most significant byte first: the
    // order in which it is written in hex ("cbf43926").
    void finish(std::uint8_t* digest) const;

  private:
    std::uint32_t register_ = 0xFFFFFFFFu;
};

}  // namespace digest
