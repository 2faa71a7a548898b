// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// OutputFile on POSIX systems: open(2) without O_TRUNC (with O_EXCL for a
// new file only), fstat(2) to compare the file with the D88 file, then
// ftruncate(2) and write(2); lstat(2) and unlink(2) to take one back. The build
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

d88::FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

int OutputFile::open(const char* path, const D88Reader& reader, Existing existing) {
    close();
    onDisk_ = false;
    // O_EXCL: a name that exists fails, and a symbolic link is not followed.
    const int exclusive = existing == Existing::kRefuse ? O_EXCL : 0;
    int fd;
    // O_NONBLOCK: a named pipe without a reader fails at once (ENXIO), where
    // it would otherwise hold the open until a reader came; so does a socket.
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | exclusive | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENXIO ? kNotARegularFile : lastError();
    handle_ = fd;
    struct stat status;
    d88::FileIdentity identity = {};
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
    onDisk_ = truncates_;
    identity_ = identity;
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
    return append(bytes, size);
}

int OutputFile::append(const std::uint8_t* bytes, std::size_t size) {
    if (handle_ == kNoHandle) return EBADF;
    const int fd = static_cast<int>(handle_);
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

int OutputFile::discard(const char* path) {
    if (handle_ == kNoHandle && onDisk_) {
        // Closed already (its close failed): the name is opened again, not
        // followed where it has become a link, to empty the file it names
        // if that is still the file.
        int fd;
        do {
            fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        d88::FileIdentity identity = {};
        struct stat status;
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
            d88::identifyFile(fd, identity) && d88::sameFile(identity, identity_)) {
            handle_ = fd;
            truncates_ = true;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (handle_ != kNoHandle && truncates_) {
        // Emptied through the descriptor first: whatever the name names by
        // now, the bytes of this file go.
        int truncated;
        do {
            truncated = ::ftruncate(static_cast<int>(handle_), 0);
        } while (truncated != 0 && errno == EINTR);
    }
    close();
    if (!onDisk_) return 0;  // a device: nothing of it to take back
    onDisk_ = false;
    // lstat: a link put in the file's place since is not the file, and
    // what it leads to is never removed.
    struct stat named;
    if (::lstat(path, &named) != 0) return errno == ENOENT ? 0 : lastError();
    if (!S_ISREG(named.st_mode) || !d88::sameFile(identityOf(named), identity_)) return 0;
    return ::unlink(path) == 0 || errno == ENOENT ? 0 : lastError();
}

int OutputFile::makeDirectory(const char* path) {
    if (::mkdir(path, 0777) == 0) return 0;
    const int error = lastError();
    struct stat status;
    if (error != EEXIST) return error;
    // stat: a link to a directory is one to write in.
    if (::stat(path, &status) != 0) return lastError();
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}
