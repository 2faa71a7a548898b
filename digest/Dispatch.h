// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// How this process computes its digests: which code computes SHA-1's and
// CRC-32's blocks, and whether the digests of a large message run on worker
// threads. Every path gives the same digests; they differ in speed only.
//
// The path is decided once, at the first call of currentPath (which
// Digests::begin makes before any worker starts): the best that the CPU
// and the system offer, unless the environment variable QUORBEL_DIGEST
// says otherwise. "portable" takes the portable code on the calling thread
// alone, as on a CPU without the extensions and a system without threads;
// "one-thread" takes the CPU's best code on the calling thread alone. Any
// other value changes nothing.
#pragma once

#include <cstdint>

namespace digest {

enum class Sha1Code : std::uint8_t {
    kPortable,
    kShaExtensions,  // x86's sha1rnds4, sha1nexte, sha1msg1 and sha1msg2
};

enum class Crc32Code : std::uint8_t {
    kPortable,           // sixteen tables
    kCarrylessMultiply,  // x86's pclmulqdq, folding 64 bytes at a time
};

struct Path {
    Sha1Code sha1;
    Crc32Code crc32;
    // Messages of at least `threadsFrom` bytes have their digests computed
    // on worker threads, fed from the caller's one pass; -1: none.
    std::int64_t threadsFrom;
};

// The size from which a message's digests go to the worker threads where
// the machine has them: below it, waking the workers and waiting for them
// costs about what they save (at 128 KiB the two take the same time).
constexpr std::int64_t kThreadsFrom = 256 * 1024;

// The best path of this machine: the CPU's extensions where cpuid reports
// them, and threads where the system has them and more than one processor.
Path machinePath();
// True when the machine can take `path`: its CPU has the code it names,
// and its system the threads, if it asks for them.
bool machineHas(const Path& path);
// The path that QUORBEL_DIGEST's `value` (null when unset) makes of `best`.
Path pathForSetting(const char* value, const Path& best);

// This process's path, decided at the first call.
const Path& currentPath();
// Makes `path` this process's path, for the tests and the benchmarks that
// measure each one; only between messages, with no digest under way on a
// worker thread. False, with nothing changed, where the machine lacks it.
bool usePath(const Path& path);

}  // namespace digest
