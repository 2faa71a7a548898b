// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Digests.h"

#include <cstring>

#include "Dispatch.h"
#include "SystemThreads.h"

namespace digest {

namespace {

constexpr std::uint8_t kZeros[Digests::kMaxZeroedPrefix] = {};

// The ring that the caller fills and the workers take: a megabyte in all,
// enough for the caller to read ahead while the slowest worker catches up.
// The page's module starts no worker, and keeps its memory for the file.
#ifdef __wasi__
constexpr std::size_t kChunkSize = 64;
#else
constexpr std::size_t kChunkSize = 64 * 1024;
#endif
constexpr std::uint64_t kChunkCount = 16;
alignas(64) std::uint8_t ring[kChunkCount][kChunkSize];
std::size_t chunkLength[kChunkCount];
std::int64_t chunkPosition[kChunkCount];  // where each chunk starts in its message

constexpr int kMaxWorkers = 3;

// What the caller and the workers share, under the lock. Chunk n goes to
// ring[n % kChunkCount]; the caller writes it only once every worker is
// done with the chunk that was there.
struct Shared {
    Digests* owner;                   // the message the workers take; null: none
    unsigned jobs[kMaxWorkers];       // each worker's share of its digests
    std::uint64_t published;          // the chunks handed to the workers
    std::uint64_t done[kMaxWorkers];  // the chunks each worker is done with
    int workers;                      // started
    int idleWorkers;                  // waiting for a chunk
    bool callerWaits;                 // for every worker to be done with `wanted` chunks
    std::uint64_t wanted;
    bool stopping;  // at exit: the workers return once they are done
};
Shared shared;

// The caller's alone: the bytes in the chunk it fills, number `published`.
std::size_t filled = 0;

std::uint64_t leastDone() {
    std::uint64_t least = shared.published;
    for (int k = 0; k < shared.workers; ++k) {
        if (shared.done[k] < least) least = shared.done[k];
    }
    return least;
}

// Holding the lock: waits until every worker is done with `chunks` chunks.
void waitUntilDone(std::uint64_t chunks) {
    shared.wanted = chunks;
    shared.callerWaits = true;
    while (leastDone() < chunks) system::wait(system::Condition::kRoom);
    shared.callerWaits = false;
}

void work(void* context) {
    const int me = *static_cast<const int*>(context);
    system::lock();
    for (;;) {
        if (shared.done[me] == shared.published) {
            if (shared.stopping) break;
            ++shared.idleWorkers;
            system::wait(system::Condition::kWork);
            --shared.idleWorkers;
            continue;
        }
        const std::uint64_t slot = shared.done[me] % kChunkCount;
        Digests* owner = shared.owner;
        const unsigned jobs = shared.jobs[me];
        system::unlock();
        if (jobs != 0) owner->feed(jobs, ring[slot], chunkLength[slot], chunkPosition[slot]);
        system::lock();
        ++shared.done[me];
        if (shared.callerWaits && leastDone() >= shared.wanted) {
            shared.callerWaits = false;
            system::wakeAll(system::Condition::kRoom);
        }
    }
    system::unlock();
}

int workerNumbers[kMaxWorkers] = {0, 1, 2};

// Starts workers up to `wanted`; returns how many there are.
int startWorkers(int wanted) {
    while (shared.workers < wanted) {
        // A new worker has done every chunk so far.
        shared.done[shared.workers] = shared.published;
        if (!system::startThread(work, &workerNumbers[shared.workers])) break;
        system::lock();
        ++shared.workers;
        system::unlock();
    }
    return shared.workers;
}

// At exit, the workers finish what they were given and return.
struct StopAtExit {
    ~StopAtExit() {
        if (shared.owner != nullptr) shared.owner->cancel();
        if (shared.workers == 0) return;
        system::lock();
        shared.stopping = true;
        system::wakeAll(system::Condition::kWork);
        system::unlock();
        system::joinThreads();
        shared.workers = 0;
    }
} stopAtExit;

// Idle workers are woken for every fourth chunk, and at a message's end: a
// worker that keeps up with the caller then sleeps and wakes once for four
// chunks rather than for each.
constexpr std::uint64_t kWakeEvery = 4;
// An idle worker is then never so far behind that the caller waits for it
// to free a chunk (the caller waits for every worker to be done with all
// but half the ring).
static_assert(kWakeEvery <= kChunkCount / 2, "an idle worker never holds the caller up");

// Hands the chunk being filled to the workers; `last`: the message's last.
void publish(bool last) {
    const std::uint64_t slot = shared.published % kChunkCount;
    system::lock();
    chunkLength[slot] = filled;
    ++shared.published;
    if (shared.idleWorkers > 0 && (last || shared.published % kWakeEvery == 0)) {
        system::wakeAll(system::Condition::kWork);
    }
    system::unlock();
    filled = 0;
}

}  // namespace

void Digests::begin(std::int64_t expectedSize, std::size_t zeroedPrefix) {
    cancel();
    position_ = 0;
    zeroedPrefix_ = zeroedPrefix < kMaxZeroedPrefix ? zeroedPrefix : kMaxZeroedPrefix;
    crc32_.reset();
    md5_.reset();
    sha1_.reset();
    zeroedSha1_.reset();
    const Path& path = currentPath();
    if (path.threadsFrom < 0 || expectedSize < path.threadsFrom || shared.owner != nullptr) return;
    // MD5 is the slowest and cannot be split: it has a worker to itself.
    // With the SHA extensions both SHA-1s take less than MD5 together, the
    // CRC besides; without them, each SHA-1 has a worker of its own.
    const bool shaExtensions = path.sha1 == Sha1Code::kShaExtensions;
    const int workers = startWorkers(shaExtensions ? 2 : 3);
    if (workers < 2) return;
    system::lock();
    shared.owner = this;
    for (int k = 0; k < shared.workers; ++k) shared.jobs[k] = 0;
    if (shaExtensions || workers == 2) {
        shared.jobs[0] = shaExtensions ? kMd5 : kMd5 | kCrc32;
        shared.jobs[1] = kSha1 | kZeroedSha1 | (shaExtensions ? kCrc32 : 0);
    } else {
        shared.jobs[0] = kMd5 | kCrc32;
        shared.jobs[1] = kSha1;
        shared.jobs[2] = kZeroedSha1;
    }
    system::unlock();
    threaded_ = true;
    filled = 0;
}

void Digests::update(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    if (threaded_) {
        copyToWorkers(bytes, count);
        return;
    }
    feed(kAll, bytes, count, position_);
    position_ += static_cast<std::int64_t>(count);
}

void Digests::copyToWorkers(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::uint64_t slot = shared.published % kChunkCount;
        if (filled == 0) {
            // The slot is free once every worker is done with the chunk
            // before it there; then the caller fills half the ring before
            // it waits again.
            system::lock();
            if (shared.published - leastDone() >= kChunkCount) {
                waitUntilDone(shared.published - kChunkCount / 2);
            }
            system::unlock();
            chunkPosition[slot] = position_;
        }
        const std::size_t room = kChunkSize - filled;
        const std::size_t taken = count < room ? count : room;
        std::memcpy(ring[slot] + filled, bytes, taken);
        filled += taken;
        position_ += static_cast<std::int64_t>(taken);
        bytes += taken;
        count -= taken;
        if (filled == kChunkSize) publish(false);
    }
}

void Digests::feed(unsigned jobs, const std::uint8_t* bytes, std::size_t count,
                   std::int64_t position) {
    if ((jobs & kCrc32) != 0) crc32_.update(bytes, count);
    if ((jobs & kMd5) != 0) md5_.update(bytes, count);
    const unsigned sha1s = jobs & (kSha1 | kZeroedSha1);
    if (sha1s == 0) return;
    // The bytes that the second SHA-1 takes as zero.
    if (position < static_cast<std::int64_t>(zeroedPrefix_)) {
        const std::size_t before = zeroedPrefix_ - static_cast<std::size_t>(position);
        const std::size_t zeroed = count < before ? count : before;
        if ((sha1s & kSha1) != 0) sha1_.update(bytes, zeroed);
        if ((sha1s & kZeroedSha1) != 0) zeroedSha1_.update(kZeros, zeroed);
        bytes += zeroed;
        count -= zeroed;
    }
    if (sha1s == (kSha1 | kZeroedSha1)) {
        Sha1::updateBoth(sha1_, zeroedSha1_, bytes, count);
    } else {
        ((sha1s & kSha1) != 0 ? sha1_ : zeroedSha1_).update(bytes, count);
    }
}

void Digests::cancel() {
    if (!threaded_) return;
    // The workers finish what they hold of this message before it goes.
    if (filled > 0) publish(true);
    system::lock();
    if (shared.idleWorkers > 0) system::wakeAll(system::Condition::kWork);
    waitUntilDone(shared.published);
    shared.owner = nullptr;
    system::unlock();
    threaded_ = false;
}

void Digests::finish(std::uint8_t (&crc32)[Crc32::kDigestSize],
                     std::uint8_t (&md5)[Md5::kDigestSize], std::uint8_t (&sha1)[Sha1::kDigestSize],
                     std::uint8_t (&zeroedSha1)[Sha1::kDigestSize]) {
    cancel();
    crc32_.finish(crc32);
    md5_.finish(md5);
    sha1_.finish(sha1);
    zeroedSha1_.finish(zeroedSha1);
    position_ = 0;
}

}  // namespace digest
