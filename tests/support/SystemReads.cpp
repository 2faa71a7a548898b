// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "SystemReads.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

namespace {

long callCount = 0;
std::int64_t byteCount = 0;
std::int64_t failingFrom = -1;  // the offset where the medium gives way; -1: nowhere
int firstError = 0;
int laterError = 0;
bool failedOnce = false;
long failingCall = -1;  // the one call that fails; -1: none
int callError = 0;

void reset() {
    callCount = 0;
    byteCount = 0;
    failingFrom = -1;
    firstError = laterError = 0;
    failedOnce = false;
    failingCall = -1;
    callError = 0;
}

}  // namespace

// The reader is built with 64-bit file offsets, so the C library's pread is
// pread64, on 32-bit systems too. This definition comes before the library's;
// the call goes on to the library's own.
extern "C" ssize_t pread64(int fd, void* buffer, std::size_t count, off64_t offset) {
    using Pread = ssize_t (*)(int, void*, std::size_t, off64_t);
    static const Pread real = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread64"));
    ++callCount;
    if (callCount == failingCall) {
        errno = callError;
        return -1;
    }
    if (failingFrom >= 0 && offset >= failingFrom) {
        errno = failedOnce && laterError != 0 ? laterError : firstError;
        failedOnce = true;
        return -1;
    }
    if (failingFrom >= 0 && offset + static_cast<std::int64_t>(count) > failingFrom) {
        count = static_cast<std::size_t>(failingFrom - offset);
    }
    const ssize_t got = real(fd, buffer, count, offset);
    if (got > 0) byteCount += got;
    return got;
}

namespace system_reads {

bool available() {
    return true;
}

void failFrom(std::int64_t offset, int first, int later) {
    reset();
    failingFrom = offset;
    firstError = first;
    laterError = later;
}

void failCall(long call, int error) {
    reset();
    failingCall = call;
    callError = error;
}

void mend() {
    reset();
}

long calls() {
    return callCount;
}

std::int64_t bytes() {
    return byteCount;
}

}  // namespace system_reads

#else

namespace system_reads {
bool available() {
    return false;
}
void failFrom(std::int64_t, int, int) {}
void failCall(long, int) {}
void mend() {}
long calls() {
    return -1;
}
std::int64_t bytes() {
    return -1;
}
}  // namespace system_reads

#endif
