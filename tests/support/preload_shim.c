/* SPDX-FileCopyrightText: 2026 the quorbel authors
 * SPDX-License-Identifier: MIT */
/* A library the tool tests preload into the quorbel and d88list processes to
 * watch and break what the C library does for them:
 * - every heap allocation is logged with the object that called the
 *   allocator and the caller's offset in it, to QUORBEL_ALLOC_LOG at exit,
 *   so a test can show that the tool's own code allocates nothing, or only
 *   in the functions it names;
 * - the close of the descriptor opened for QUORBEL_FAIL_CLOSE reports
 *   failure (EIO) after closing it for real, as a failing disk or network
 *   share may;
 * - an unlink of the path QUORBEL_FAIL_UNLINK fails with EACCES, and
 *   removes nothing, as in a folder that takes no changes;
 * - with QUORBEL_OUTPUT_EINTR set, every write to a descriptor opened for
 *   writing only (an output file) is first interrupted by a signal (EINTR),
 *   then writes at most half of what it is given (at least one byte) when
 *   it is made again;
 * - pread, which only the D88 file is read with: the number of calls goes to
 *   QUORBEL_PREAD_LOG at exit, and call number QUORBEL_FAIL_PREAD (counted
 *   from 1) fails with EIO. With QUORBEL_FAIL_PREAD_SHORT set, that call
 *   delivers half of what it was asked for instead (where the file holds
 *   bytes there), and the next one fails, as a medium that gives way in the
 *   middle of a read does. With QUORBEL_SHRINK_TO=LENGTH set instead, the
 *   file that call number QUORBEL_FAIL_PREAD reads is cut to LENGTH bytes
 *   just before the read, as a file that another program shortens does.
 *   With QUORBEL_FAIL_PREAD_THEN=ERRNO, every pread after the failing one
 *   fails with that errno value: a second error that must not hide the first.
 * - lseek and fstat, with which the reader asks for the D88 file's length
 *   and what it is: call number QUORBEL_FAIL_LSEEK, or QUORBEL_FAIL_FSTAT
 *   (each counted from 1), fails with EIO; the numbers of preads, lseeks
 *   and fstats made go to QUORBEL_CALL_LOG at exit, on one line;
 * - with QUORBEL_EINTR set, every pread, and every open64 of a path ending
 *   in ".d88", is first interrupted by a signal (EINTR) and goes through
 *   when it is made again;
 * - write call number QUORBEL_FAIL_WRITE (counted from 1) to standard output
 *   fails with EIO, and every later one with ENOSPC; with QUORBEL_WRITE_ZERO
 *   set, that call writes nothing and returns 0 instead, and the later ones
 *   go through. With QUORBEL_WRITE_EINTR set, every write to standard output
 *   is first interrupted by a signal (EINTR), then writes at most half of
 *   what it is given (at least one byte) when it is made again.
 * It is C, so that preloading it brings no C++ runtime (and its allocations)
 * into the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef void* (*MallocFn)(size_t);
typedef void* (*CallocFn)(size_t, size_t);
typedef void* (*ReallocFn)(void*, size_t);
typedef void (*FreeFn)(void*);

static MallocFn realMalloc;
static CallocFn realCalloc;
static ReallocFn realRealloc;
static FreeFn realFree;

/* dlsym itself may allocate before the real allocator is known: such calls
 * are served from here, and never freed. */
static _Alignas(16) char bootstrap[8192];
static size_t bootstrapUsed;
static int resolving;

static void* bootstrapAlloc(size_t size) {
    const size_t rounded = (size + 15) & ~(size_t)15;
    if (bootstrapUsed + rounded > sizeof bootstrap) return NULL;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += rounded;
    return p;
}

static int fromBootstrap(void* p) {
    return (char*)p >= bootstrap && (char*)p < bootstrap + sizeof bootstrap;
}

static void resolve(void) {
    if (realMalloc != NULL || resolving) return;
    resolving = 1;
    realMalloc = (MallocFn)dlsym(RTLD_NEXT, "malloc");
    realCalloc = (CallocFn)dlsym(RTLD_NEXT, "calloc");
    realRealloc = (ReallocFn)dlsym(RTLD_NEXT, "realloc");
    realFree = (FreeFn)dlsym(RTLD_NEXT, "free");
    resolving = 0;
}

enum { kMaxLogged = 256 };
static struct {
    const void* caller;
    size_t size;
} allocations[kMaxLogged];
static size_t allocationCount;

static void record(const void* caller, size_t size) {
    if (allocationCount < kMaxLogged) {
        allocations[allocationCount].caller = caller;
        allocations[allocationCount].size = size;
    }
    ++allocationCount;
}

/* The log file named by the environment variable `variable`, opened anew
 * for writing; -1 when the test asks for no log or it cannot be opened. */
static int openLog(const char* variable) {
    const char* path = getenv(variable);
    return path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
}

/* Runs after the process's own destructors, when the tool has closed its D88 file. */
__attribute__((destructor)) static void writeAllocationLog(void) {
    const int fd = openLog("QUORBEL_ALLOC_LOG");
    if (fd < 0) return;
    char line[512];
    for (size_t i = 0; i < allocationCount && i < kMaxLogged; ++i) {
        Dl_info info = {0};
        const char* object = dladdr(allocations[i].caller, &info) != 0 && info.dli_fname != NULL
                                 ? info.dli_fname
                                 : "?";
        /* The caller's offset in its object, for a test that asks which function it is. */
        const unsigned long offset =
            object[0] != '?' ? (unsigned long)((const char*)allocations[i].caller -
                                               (const char*)info.dli_fbase)
                             : 0;
        const int n =
            snprintf(line, sizeof line, "%zu %s %lx\n", allocations[i].size, object, offset);
        if (n <= 0 || write(fd, line, (size_t)n) < 0) break;
    }
    if (allocationCount > kMaxLogged) {
        const int n = snprintf(line, sizeof line, "0 more than %d allocations\n", kMaxLogged);
        if (n > 0 && write(fd, line, (size_t)n) < 0) {
            /* nothing more to do: the log is incomplete either way */
        }
    }
    close(fd);
}

void* malloc(size_t size) {
    resolve();
    if (realMalloc == NULL) return bootstrapAlloc(size);
    record(__builtin_return_address(0), size);
    return realMalloc(size);
}

void* calloc(size_t count, size_t size) {
    resolve();
    if (realCalloc == NULL) return bootstrapAlloc(count * size); /* static storage: zero */
    record(__builtin_return_address(0), count * size);
    return realCalloc(count, size);
}

void* realloc(void* p, size_t size) {
    resolve();
    if (fromBootstrap(p)) {
        void* moved = realMalloc != NULL ? realMalloc(size) : bootstrapAlloc(size);
        /* The old size is unknown; the arena's end bounds it. */
        const size_t left = (size_t)(bootstrap + sizeof bootstrap - (char*)p);
        if (moved != NULL) memcpy(moved, p, size < left ? size : left);
        return moved;
    }
    if (realRealloc == NULL) return bootstrapAlloc(size);
    record(__builtin_return_address(0), size);
    return realRealloc(p, size);
}

void free(void* p) {
    if (p == NULL || fromBootstrap(p)) return;
    resolve();
    if (realFree != NULL) realFree(p);
}

typedef ssize_t (*Pread64Fn)(int, void*, size_t, off64_t);
typedef int (*OpenFn)(const char*, int, ...);
typedef int (*CloseFn)(int);
typedef ssize_t (*WriteFn)(int, const void*, size_t);

/* The descriptor whose close fails, and those open for writing only. */
static int failingFd = -1;
enum { kMaxTracked = 1024 };
static char writeOnly[kMaxTracked];

/* With QUORBEL_EINTR, each call is interrupted when the one before it of
 * its kind was not: every call goes through when it is made again. */
static int preadInterrupted, openInterrupted;

static int endsInD88(const char* path) {
    const size_t length = strlen(path);
    return length >= 4 && strcmp(path + length - 4, ".d88") == 0;
}

static int interruptedOpen(const char* path) {
    if (getenv("QUORBEL_EINTR") == NULL || !endsInD88(path)) return 0;
    openInterrupted = !openInterrupted;
    if (!openInterrupted) return 0;
    errno = EINTR;
    return 1;
}

/* The reader is built with 64-bit file offsets, so its open is open64. */
int open64(const char* path, int flags, ...) {
    static OpenFn real;
    if (real == NULL) real = (OpenFn)dlsym(RTLD_NEXT, "open64");
    if (interruptedOpen(path)) return -1;
    va_list arguments;
    va_start(arguments, flags);
    const int mode = (flags & O_CREAT) != 0 ? va_arg(arguments, int) : 0;
    va_end(arguments);
    const int fd = real(path, flags, mode);
    if (fd < 0) return fd;
    const char* failing = getenv("QUORBEL_FAIL_CLOSE");
    if (failing != NULL && strcmp(path, failing) == 0) failingFd = fd;
    if (fd < kMaxTracked) writeOnly[fd] = (flags & O_ACCMODE) == O_WRONLY;
    return fd;
}

int close(int fd) {
    static CloseFn real;
    if (real == NULL) real = (CloseFn)dlsym(RTLD_NEXT, "close");
    const int result = real(fd);
    if (fd >= 0 && fd < kMaxTracked) writeOnly[fd] = 0;
    if (fd < 0 || fd != failingFd) return result;
    failingFd = -1;
    errno = EIO;
    return -1;
}

typedef int (*UnlinkFn)(const char*);

int unlink(const char* path) {
    static UnlinkFn real;
    if (real == NULL) real = (UnlinkFn)dlsym(RTLD_NEXT, "unlink");
    const char* failing = getenv("QUORBEL_FAIL_UNLINK");
    if (failing != NULL && strcmp(path, failing) == 0) {
        errno = EACCES;
        return -1;
    }
    return real(path);
}

/* With QUORBEL_WRITE_EINTR (standard output) or QUORBEL_OUTPUT_EINTR (the
 * output files), each write is interrupted when the one before it was not,
 * and takes at most half of its bytes when it goes through. */
static ssize_t halvedWrite(WriteFn real, int fd, const void* buffer, size_t count) {
    static int interrupted;
    interrupted = !interrupted;
    if (interrupted) {
        errno = EINTR;
        return -1;
    }
    return real(fd, buffer, count > 1 ? count / 2 : count);
}

static long writeCalls;

ssize_t write(int fd, const void* buffer, size_t count) {
    static WriteFn real;
    static long failAt = -2;
    if (real == NULL) real = (WriteFn)dlsym(RTLD_NEXT, "write");
    if (failAt == -2) {
        const char* at = getenv("QUORBEL_FAIL_WRITE");
        failAt = at != NULL ? atol(at) : -1;
    }
    if (fd == 1 && getenv("QUORBEL_WRITE_EINTR") != NULL) {
        return halvedWrite(real, fd, buffer, count);
    }
    if (fd > 2 && fd < kMaxTracked && writeOnly[fd] && getenv("QUORBEL_OUTPUT_EINTR") != NULL) {
        return halvedWrite(real, fd, buffer, count);
    }
    if (fd != 1 || failAt < 0) return real(fd, buffer, count);
    ++writeCalls;
    if (writeCalls < failAt) return real(fd, buffer, count);
    if (getenv("QUORBEL_WRITE_ZERO") != NULL) {
        if (writeCalls == failAt) return 0;
        return real(fd, buffer, count);
    }
    errno = writeCalls == failAt ? EIO : ENOSPC;
    return -1;
}

static long preadCalls;
static long shortAt = -1;  /* the call that delivers half of what it is asked for */
static long failAt = -1;   /* the call that fails with EIO */
static long shrinkAt = -1; /* the call before which the file is cut short */
static long shrinkTo;
static int thenErrno; /* the errno of every call after the failing one; 0: none */

/* Cuts the file open as `fd` to `length` bytes, through its path: the
 * descriptor itself is read-only. */
static void shrinkFile(int fd, long length) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = '\0';
    if (truncate(path, (off_t)length) != 0) {
        /* the test sees the file unchanged */
    }
}

static ssize_t faultyPread(int fd, void* buffer, size_t count, off64_t offset) {
    static Pread64Fn real;
    if (real == NULL) {
        real = (Pread64Fn)dlsym(RTLD_NEXT, "pread64");
        const char* at = getenv("QUORBEL_FAIL_PREAD");
        const char* shrink = getenv("QUORBEL_SHRINK_TO");
        if (at != NULL && shrink != NULL) {
            shrinkAt = atol(at);
            shrinkTo = atol(shrink);
        } else if (at != NULL && getenv("QUORBEL_FAIL_PREAD_SHORT") != NULL) {
            shortAt = atol(at);
            failAt = shortAt + 1;
        } else if (at != NULL) {
            failAt = atol(at);
        }
        const char* then = getenv("QUORBEL_FAIL_PREAD_THEN");
        if (then != NULL) thenErrno = atoi(then);
    }
    if (getenv("QUORBEL_EINTR") != NULL) {
        preadInterrupted = !preadInterrupted;
        if (preadInterrupted) {
            errno = EINTR;
            return -1;
        }
    }
    ++preadCalls;
    if (thenErrno != 0 && failAt > 0 && preadCalls > failAt) {
        errno = thenErrno;
        return -1;
    }
    if (preadCalls == shrinkAt) shrinkFile(fd, shrinkTo);
    if (preadCalls == failAt) {
        errno = EIO;
        return -1;
    }
    if (preadCalls != shortAt) return real(fd, buffer, count, offset);
    const ssize_t got = real(fd, buffer, count > 1 ? count / 2 : count, offset);
    if (got != 0) return got;
    /* Nothing left to deliver there: the medium gives way at once, and only here. */
    failAt = -1;
    errno = EIO;
    return -1;
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    return faultyPread(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return faultyPread(fd, buffer, count, offset);
}

typedef off64_t (*Lseek64Fn)(int, off64_t, int);
typedef int (*Fstat64Fn)(int, struct stat64*);

static long lseekCalls, fstatCalls;

/* The call numbered by the environment variable `variable` (counted from
 * 1); -1 when it names none. */
static long failingCall(const char* variable) {
    const char* at = getenv(variable);
    return at != NULL ? atol(at) : -1;
}

static off64_t faultyLseek(int fd, off64_t offset, int whence) {
    static Lseek64Fn real;
    static long failAt;
    if (real == NULL) {
        real = (Lseek64Fn)dlsym(RTLD_NEXT, "lseek64");
        failAt = failingCall("QUORBEL_FAIL_LSEEK");
    }
    if (++lseekCalls == failAt) {
        errno = EIO;
        return -1;
    }
    return real(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
    return faultyLseek(fd, offset, whence);
}

off_t lseek(int fd, off_t offset, int whence) {
    return (off_t)faultyLseek(fd, offset, whence);
}

static int faultyFstat(int fd, struct stat64* status) {
    static Fstat64Fn real;
    static long failAt;
    if (real == NULL) {
        real = (Fstat64Fn)dlsym(RTLD_NEXT, "fstat64");
        failAt = failingCall("QUORBEL_FAIL_FSTAT");
    }
    if (++fstatCalls == failAt) {
        errno = EIO;
        return -1;
    }
    return real(fd, status);
}

int fstat64(int fd, struct stat64* status) {
    return faultyFstat(fd, status);
}

__attribute__((destructor)) static void writeCallLog(void) {
    const int fd = openLog("QUORBEL_CALL_LOG");
    if (fd < 0) return;
    char line[96];
    const int n = snprintf(line, sizeof line, "%ld %ld %ld\n", preadCalls, lseekCalls, fstatCalls);
    if (n > 0 && write(fd, line, (size_t)n) < 0) {
        /* nothing more to do: the test finds the log empty */
    }
    close(fd);
}

__attribute__((destructor)) static void writePreadLog(void) {
    const int fd = openLog("QUORBEL_PREAD_LOG");
    if (fd < 0) return;
    char line[32];
    const int n = snprintf(line, sizeof line, "%ld\n", preadCalls);
    if (n > 0 && write(fd, line, (size_t)n) < 0) {
        /* nothing more to do: the test finds the log empty */
    }
    close(fd);
}
