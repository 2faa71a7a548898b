// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The test process's own reads of a file, watched and broken on request, so
// that the reader's tests can see what it does when the system fails it and
// how often it asks the system at all, and for how many bytes. The test
// program defines pread64 itself, in front of the C library's, so this
// needs no preloading; it is there on Linux only.
#pragma once

#include <cstdint>

namespace system_reads {

// True when the reads of this process go through these functions.
bool available();

// From now on the file reads as a medium that gives way at `offset`: a read
// that would deliver bytes at or beyond it delivers those before it, and the
// read at it fails. The first failure gives errno `first`, every later one
// `later` (0: `first` again). The count of calls starts again at 0.
void failFrom(std::int64_t offset, int first, int later = 0);
// From now on read number `call` (counted from 1) fails with `error`, and
// every other one goes through. The count starts again at 0.
void failCall(long call, int error);
// Every read goes through again, and the count starts again at 0.
void mend();
// The reads of the file made since failFrom, failCall or mend.
long calls();
// The bytes those reads delivered.
std::int64_t bytes();

// Mends the reads when it goes, so that a test that breaks them leaves the
// next test reads that work.
struct Mender {
    Mender() = default;
    ~Mender() { mend(); }
    Mender(const Mender&) = delete;
    Mender& operator=(const Mender&) = delete;
};

}  // namespace system_reads
