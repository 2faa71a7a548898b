// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SystemFile on POSIX systems: open(2) and pread(2). The build defines
// _FILE_OFFSET_BITS=64, so that a 32-bit build reads past 2 GiB too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "SystemFile.h"

namespace d88 {

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "file offsets must be 64 bits wide");

namespace {

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

int SystemFile::open(const char* path) {
    close();
    int fd;
    // O_NONBLOCK: a FIFO without a writer would otherwise hold the open
    // forever. It changes nothing for the regular files and block devices
    // that are kept.
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno != 0 ? errno : EIO;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno != 0 ? errno : EIO;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
        ::close(fd);
        return S_ISDIR(status.st_mode) ? EISDIR : kNotAFile;
    }
    handle_ = fd;
    identity_ = identityOf(status);
    identified_ = true;
    return 0;
}

std::int64_t SystemFile::length(int& error) const {
    if (!isOpen()) {
        error = EBADF;
        return -1;
    }
    // lseek rather than fstat: it tells a block device's length too. The
    // reads name their offsets, so moving the descriptor's position is harmless.
    const off_t end = ::lseek(static_cast<int>(handle_), 0, SEEK_END);
    if (end < 0) {
        error = errno != 0 ? errno : EIO;
        return -1;
    }
    return static_cast<std::int64_t>(end);
}

bool identifyFile(std::intptr_t handle, FileIdentity& identity) {
    struct stat status;
    if (::fstat(static_cast<int>(handle), &status) != 0) return false;
    identity = identityOf(status);
    return true;
}

bool SystemFile::isSameFile(const char* path) const {
    if (!isOpen() || path == nullptr) return false;
    struct stat named;
    // stat, not lstat: a link is followed, as an open of the path follows it.
    return ::stat(path, &named) == 0 && isSameFile(identityOf(named));
}

void SystemFile::close() {
    // Nothing was written through the descriptor, so its close has nothing to report.
    if (isOpen()) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
    identified_ = false;
}

std::int32_t SystemFile::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                int& error) {
    if (!isOpen()) {
        error = EBADF;
        return 0;
    }
    std::int32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(static_cast<int>(handle_), dest + done, static_cast<std::size_t>(count - done),
                    static_cast<off_t>(offset + done));
        if (n == 0) break;  // the end of the file
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno != 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

}  // namespace d88
