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
            // Empty while it loads: the observer is told of the bytes
            // before the window takes them in.
            windowLength_ = 0;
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

std::int32_t FileStream::readDirect(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    if (!isOpen() || offset < 0) return -1;
    if (count <= 0 || offset > kMaxPosition) return 0;
    const std::int32_t n = readFile(offset, dest, count, false);
    return lastReadFailed_ ? -1 : n;
}

void FileStream::setObserver(ReadObserver observer, void* context, std::int64_t heldOffset,
                             const std::uint8_t* held, std::int32_t heldCount) {
    observer_ = observer;
    observerContext_ = context;
    if (!isOpen()) return;
    if (held != nullptr && heldCount > 0) notify(heldOffset, held, heldCount);
    if (windowLength_ > 0) notify(windowStart_, window_, windowLength_);
}

void FileStream::notify(std::int64_t offset, const std::uint8_t* bytes, std::int32_t count) {
    if (observer_ == nullptr || notifying_) return;
    notifying_ = true;
    observer_(observerContext_, offset, bytes, count);
    notifying_ = false;
}

// One positional read of the file, and the only one. Only the first failure
// is kept: it is the cause of what follows. The bytes it delivered, also
// those before a failure, are reported unless `report` is false.
std::int32_t FileStream::readFile(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                  bool report) {
    int error = 0;
    const std::int32_t n = file_.readAt(offset, dest, count, error);
    if (error_ == 0) error_ = error;
    if (report && n > 0) notify(offset, dest, n);
    // Set after the observer's own reads, which set it for themselves.
    lastReadFailed_ = error != 0;
    return n;
}

}  // namespace d88
