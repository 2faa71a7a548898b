// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Dispatch.h"

#include <cstdlib>
#include <cstring>

#include "Kernels.h"
#include "SystemThreads.h"

#ifdef QUORBEL_DIGEST_X86
#include <cpuid.h>
#endif

namespace digest {

#ifdef QUORBEL_DIGEST_X86

namespace {

// cpuid's leaf 1 in ecx: pclmulqdq (bit 1), SSSE3 (bit 9), SSE4.1 (bit 19).
bool cpuHasLeafOneBits(unsigned bits) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bits) == bits;
}

}  // namespace

bool cpuHasShaExtensions() {
    // Leaf 7 in ebx: the SHA extensions (bit 29); the kernel also takes
    // SSSE3's byte shuffle and SSE4.1's word extract.
    unsigned a = 0, b = 0, c = 0, d = 0;
    return cpuHasLeafOneBits((1u << 9) | (1u << 19)) &&
           __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 29)) != 0;
}

bool cpuHasCarrylessMultiply() {
    return cpuHasLeafOneBits((1u << 1) | (1u << 19));
}

#endif

namespace {

bool systemHasThreads() {
    return system::processorCount() > 1;
}

Kernels kernelsOf(const Path& path) {
    Kernels k = {sha1BlocksPortable, sha1BlockPairsPortable, crc32Portable};
#ifdef QUORBEL_DIGEST_X86
    if (path.sha1 == Sha1Code::kShaExtensions) {
        k.sha1 = sha1BlocksShaExtensions;
        k.sha1Pairs = sha1BlockPairsShaExtensions;
    }
    if (path.crc32 == Crc32Code::kCarrylessMultiply) k.crc32 = crc32CarrylessMultiply;
#else
    (void)path;
#endif
    return k;
}

// The process's path and its kernels, set together.
bool decided = false;
Path current;
Kernels currentKernels;

void take(const Path& path) {
    current = path;
    currentKernels = kernelsOf(path);
    decided = true;
}

}  // namespace

Path machinePath() {
    Path path = {Sha1Code::kPortable, Crc32Code::kPortable, -1};
#ifdef QUORBEL_DIGEST_X86
    if (cpuHasShaExtensions()) path.sha1 = Sha1Code::kShaExtensions;
    if (cpuHasCarrylessMultiply()) path.crc32 = Crc32Code::kCarrylessMultiply;
#endif
    if (systemHasThreads()) path.threadsFrom = kThreadsFrom;
    return path;
}

bool machineHas(const Path& path) {
#ifdef QUORBEL_DIGEST_X86
    if (path.sha1 == Sha1Code::kShaExtensions && !cpuHasShaExtensions()) return false;
    if (path.crc32 == Crc32Code::kCarrylessMultiply && !cpuHasCarrylessMultiply()) return false;
#else
    if (path.sha1 != Sha1Code::kPortable || path.crc32 != Crc32Code::kPortable) return false;
#endif
    return path.threadsFrom < 0 || systemHasThreads();
}

Path pathForSetting(const char* value, const Path& best) {
    Path path = best;
    if (value == nullptr) return path;
    if (std::strcmp(value, "portable") == 0) {
        path = {Sha1Code::kPortable, Crc32Code::kPortable, -1};
    } else if (std::strcmp(value, "one-thread") == 0) {
        path.threadsFrom = -1;
    }
    return path;
}

const Path& currentPath() {
    if (decided) return current;
#ifdef __wasi__
    // The page's module is given no environment, and imports none: it has
    // the portable path alone anyway.
    const char* setting = nullptr;
#else
    const char* setting = std::getenv("QUORBEL_DIGEST");
#endif
    take(pathForSetting(setting, machinePath()));
    return current;
}

bool usePath(const Path& path) {
    if (!machineHas(path)) return false;
    take(path);
    return true;
}

const Kernels& kernels() {
    if (!decided) currentPath();
    return currentKernels;
}

}  // namespace digest
