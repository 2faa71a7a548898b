// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "FileStream.h"

#include <cstring>

namespace d88 {

bool FileStream::open(const char* path) {
    close();
    error_ = file_.open(path);
    return error_ == 0;
}

void FileStream::close() {
    file_.close();
    position_ = 0;
    windowStart_ = 0;
    windowLength_ = 0;  // read serves nothing from a closed stream
    lastReadFailed_ = false;
}

// The part of read that loads the window where it does not hold the bytes.
std::int32_t FileStream::readBeyondWindow(std::uint8_t* dest, std::int32_t count) {
    if (!isOpen() || count <= 0) return 0;
    std::int32_t done = 0;
    while (done < count) {
        std::int64_t inWindow = position_ - windowStart_;
        if (inWindow < 0 || inWindow >= windowLength_) {
            windowStart_ = position_;
            windowLength_ = readFile(position_, window_, kWindowSize);
            if (windowLength_ == 0) break;
            inWindow = 0;
        }
        const std::int64_t available = windowLength_ - inWindow;
        const std::int32_t n =
            static_cast<std::int32_t>(available < count - done ? available : count - done);
        std::memcpy(dest + done, window_ + inWindow, static_cast<std::size_t>(n));
        done += n;
        position_ += n;
    }
    return done;
}

std::int32_t FileStream::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    if (!isOpen() || count <= 0 || !seekTo(offset)) return 0;
    const std::int64_t inWindow = offset - windowStart_;
    // The first read of a file loads the window: the first image's header,
    // read again when it is selected, and its first tracks lie there.
    if ((inWindow >= 0 && inWindow + count <= windowLength_) || windowLength_ == 0) {
        return read(dest, count);
    }
    const std::int32_t n = readFile(offset, dest, count);
    position_ = offset + n;
    return n;
}

// One positional read of the file. Only the first failure is kept: it is the
// cause of what follows.
std::int32_t FileStream::readFile(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    int error = 0;
    const std::int32_t n = file_.readAt(offset, dest, count, error);
    lastReadFailed_ = error != 0;
    if (error_ == 0) error_ = error;
    return n;
}

}  // namespace d88
