// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// OutputFile on POSIX systems: open(2) without O_TRUNC, fstat(2) to compare
// the file with the D88 file, then ftruncate(2) and write(2). The build
// defines _FILE_OFFSET_BITS=64, so that fstat answers for any inode number
// in a 32-bit build too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "OutputFile.h"

namespace {

int lastError() {
    return errno != 0 ? errno : EIO;
}

}  // namespace

int OutputFile::open(const char* path, const D88Reader& reader) {
    close();
    int fd;
    // O_NONBLOCK: a named pipe without a reader fails at once (ENXIO), where
    // it would otherwise hold the open until a reader came; so does a socket.
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENXIO ? kNotARegularFile : lastError();
    handle_ = fd;
    struct stat status;
    d88::FileIdentity identity;
    int refusal = 0;
    if (::fstat(fd, &status) != 0 || !d88::identifyFile(fd, identity)) {
        refusal = lastError();
    } else if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        refusal = kNotARegularFile;  // a named pipe that a program reads
    } else if (reader.isOpenFile(identity)) {
        refusal = kReaderFile;
    } else {
        // The open is over: a write to a terminal may wait, as it always has.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refusal = lastError();
    }
    if (refusal != 0) {
        close();  // nothing was written, so its close has nothing to report
        return refusal;
    }
    // A device takes no truncation; only a regular file has old bytes to lose.
    truncates_ = S_ISREG(status.st_mode);
    return 0;
}

int OutputFile::replaceWith(const std::uint8_t* bytes, std::size_t size) {
    if (handle_ == kNoHandle) return EBADF;
    const int fd = static_cast<int>(handle_);
    if (truncates_) {
        int truncated;
        do {
            truncated = ::ftruncate(fd, 0);
        } while (truncated != 0 && errno == EINTR);
        if (truncated != 0) return lastError();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // A write that takes nothing and gives no reason would be made for ever.
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int OutputFile::close() {
    if (handle_ == kNoHandle) return 0;
    const int fd = static_cast<int>(handle_);
    handle_ = kNoHandle;
    truncates_ = false;
    // Not made again after EINTR: the descriptor is gone by then (Linux),
    // and its number may already be another file's.
    return ::close(fd) == 0 ? 0 : lastError();
}
