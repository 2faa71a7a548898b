// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The system's side of the digests' worker threads: start a thread, wait
// for the threads to end, and one lock with two conditions, which serve
// the whole process (one message is hashed on the workers at a time).
//
// One small backend per system: SystemThreadsPosix.cpp (pthreads),
// SystemThreadsWindows.cpp (CreateThread, a slim reader/writer lock and
// condition variables) and, for the web page, SystemThreadsWeb.cpp (no
// threads: every digest runs on the calling thread). None of them
// allocates: the C++ library's threads would, and MinGW's have no backend.
#pragma once

namespace digest {
namespace system {

// The processors that the process may run on; 1 where the system cannot
// tell, or has no threads.
int processorCount();

// Starts a thread that runs body(context), with a small stack. False when
// the system has no threads or will not start one; at most kMaxThreads.
constexpr int kMaxThreads = 4;
bool startThread(void (*body)(void*), void* context);
// Waits until every thread that startThread started has returned.
void joinThreads();

enum class Condition { kWork, kRoom };
void lock();
void unlock();
// With the lock held: releases it until `condition` is woken (or for no
// reason, as conditions may), then holds it again.
void wait(Condition condition);
// Wakes every thread waiting on `condition`.
void wakeAll(Condition condition);

}  // namespace system
}  // namespace digest
