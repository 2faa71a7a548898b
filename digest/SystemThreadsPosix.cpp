// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The digests' worker threads on POSIX systems: pthreads, with a statically
// initialised mutex and condition variables.
#include <pthread.h>
#include <unistd.h>

#include <cstddef>

#include "SystemThreads.h"

namespace digest {
namespace system {

namespace {

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t conditions[2] = {PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER};
pthread_t threads[kMaxThreads];
int threadCount = 0;

struct Start {
    void (*body)(void*);
    void* context;
};
Start starts[kMaxThreads];

void* run(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.body(s.context);
    return nullptr;
}

// A worker only hashes: a quarter of a MiB is ample, sanitizers included.
constexpr std::size_t kStackSize = 256 * 1024;

}  // namespace

int processorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : count > 1024 ? 1024 : static_cast<int>(count);
}

bool startThread(void (*body)(void*), void* context) {
    if (threadCount == kMaxThreads) return false;
    starts[threadCount] = {body, context};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kStackSize);
    const bool started =
        pthread_create(&threads[threadCount], &attributes, run, &starts[threadCount]) == 0;
    pthread_attr_destroy(&attributes);
    if (started) ++threadCount;
    return started;
}

void joinThreads() {
    for (; threadCount > 0; --threadCount) pthread_join(threads[threadCount - 1], nullptr);
}

void lock() {
    pthread_mutex_lock(&mutex);
}

void unlock() {
    pthread_mutex_unlock(&mutex);
}

void wait(Condition condition) {
    pthread_cond_wait(&conditions[static_cast<int>(condition)], &mutex);
}

void wakeAll(Condition condition) {
    pthread_cond_broadcast(&conditions[static_cast<int>(condition)]);
}

}  // namespace system
}  // namespace digest
