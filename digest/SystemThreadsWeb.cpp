// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page's WebAssembly has no threads: no worker ever starts, so every
// digest runs on the calling thread, and the lock has nothing to guard.
#include "SystemThreads.h"

namespace digest {
namespace system {

int processorCount() {
    return 1;
}

bool startThread(void (*)(void*), void*) {
    return false;
}

void joinThreads() {}

void lock() {}

void unlock() {}

void wait(Condition) {}

void wakeAll(Condition) {}

}  // namespace system
}  // namespace digest
