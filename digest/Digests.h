// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// CRC-32, MD5 and SHA-1 of one message, and a second SHA-1 of the same
// message with its first bytes taken as zero, fed once.
//
// A large message's digests run on worker threads (Dispatch.h says from
// which size, and where): the caller's bytes are copied into a ring of
// 64 KiB chunks in static storage, and each worker takes every chunk in
// turn for its share of the digests, MD5 on one, both SHA-1s and the CRC on
// another (each SHA-1 on a worker of its own where the CPU lacks the SHA
// extensions), while the caller goes on reading. Only one message at a time
// uses the workers; a message begun while another does is hashed on the
// calling thread. Smaller messages are hashed on the calling thread
// straight from the caller's bytes. The digests are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Crc32.h"
#include "Md5.h"
#include "Sha1.h"

namespace digest {

class Digests {
  public:
    // The most bytes that the second SHA-1 takes as zero.
    static constexpr std::size_t kMaxZeroedPrefix = 64;

    Digests() = default;
    ~Digests() { cancel(); }
    Digests(const Digests&) = delete;
    Digests& operator=(const Digests&) = delete;

    // Starts a message of about `expectedSize` bytes (which decides whether
    // the workers take it) whose first `zeroedPrefix` bytes (at most
    // kMaxZeroedPrefix) the second SHA-1 takes as zero. A message still
    // under way is dropped.
    void begin(std::int64_t expectedSize, std::size_t zeroedPrefix);
    // Feeds the message's next `count` bytes; `bytes` may be null when
    // `count` is 0.
    void update(const std::uint8_t* bytes, std::size_t count);
    // Waits for the workers, if they took the message, and writes its
    // digests. The object is then ready for begin.
    void finish(std::uint8_t (&crc32)[Crc32::kDigestSize], std::uint8_t (&md5)[Md5::kDigestSize],
                std::uint8_t (&sha1)[Sha1::kDigestSize],
                std::uint8_t (&zeroedSha1)[Sha1::kDigestSize]);
    // Drops the message under way, if any, without its digests.
    void cancel();

    // True while the workers take this object's message.
    bool threaded() const { return threaded_; }

    // The digests that `jobs` names, of `count` bytes that start at
    // `position` in the message: the share of one worker, or all of them
    // on the calling thread.
    void feed(unsigned jobs, const std::uint8_t* bytes, std::size_t count, std::int64_t position);

    static constexpr unsigned kCrc32 = 1, kMd5 = 2, kSha1 = 4, kZeroedSha1 = 8;
    static constexpr unsigned kAll = kCrc32 | kMd5 | kSha1 | kZeroedSha1;

  private:
    void copyToWorkers(const std::uint8_t* bytes, std::size_t count);

    bool threaded_ = false;
    std::int64_t position_ = 0;  // the bytes fed so far
    std::size_t zeroedPrefix_ = 0;
    Crc32 crc32_;
    Md5 md5_;
    Sha1 sha1_;
    Sha1 zeroedSha1_;
};

}  // namespace digest
