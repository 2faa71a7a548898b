// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The digests' worker threads on Windows: CreateThread, and a slim
// reader/writer lock with condition variables, all statically initialised
// and all in kernel32.
#include <windows.h>

#include "SystemThreads.h"

namespace digest {
namespace system {

namespace {

SRWLOCK mutex = SRWLOCK_INIT;
CONDITION_VARIABLE conditions[2] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT};
HANDLE threads[kMaxThreads];
int threadCount = 0;

struct Start {
    void (*body)(void*);
    void* context;
};
Start starts[kMaxThreads];

DWORD WINAPI run(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.body(s.context);
    return 0;
}

// A worker only hashes: a quarter of a MiB is ample.
constexpr SIZE_T kStackSize = 256 * 1024;

}  // namespace

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD count = info.dwNumberOfProcessors;
    return count < 1 ? 1 : count > 1024 ? 1024 : static_cast<int>(count);
}

bool startThread(void (*body)(void*), void* context) {
    if (threadCount == kMaxThreads) return false;
    starts[threadCount] = {body, context};
    const HANDLE thread = CreateThread(nullptr, kStackSize, run, &starts[threadCount],
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return false;
    threads[threadCount++] = thread;
    return true;
}

void joinThreads() {
    for (; threadCount > 0; --threadCount) {
        WaitForSingleObject(threads[threadCount - 1], INFINITE);
        CloseHandle(threads[threadCount - 1]);
    }
}

void lock() {
    AcquireSRWLockExclusive(&mutex);
}

void unlock() {
    ReleaseSRWLockExclusive(&mutex);
}

void wait(Condition condition) {
    SleepConditionVariableSRW(&conditions[static_cast<int>(condition)], &mutex, INFINITE, 0);
}

void wakeAll(Condition condition) {
    WakeAllConditionVariable(&conditions[static_cast<int>(condition)]);
}

}  // namespace system
}  // namespace digest
