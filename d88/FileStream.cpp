// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "FileStream.h"

#include <cstring>

namespace d88 {

bool FileStream::open(const char* path) {
    close();
    error_ = file_.open(path);
    if (error_ != 0) return false;
    // Asked once: every later judgement of the file's end takes this figure.
    lengthError_ = 0;
    length_ = file_.length(lengthError_);
    return true;
}

void FileStream::close() {
    file_.close();
    base_ = 0;
    span_ = kNoLimit;
    position_ = 0;
    windowStart_ = 0;
    windowLength_ = 0;  // read serves nothing from a closed stream
    length_ = -1;
    lengthError_ = 0;
    lastReadFailed_ = false;
    // Kept loads are of the file that was open.
    keepLoads(nullptr, 0);
    servedAgain_ = 0;
}

bool FileStream::narrow(std::int64_t base, std::int64_t span) {
    if (!isOpen() || base < 0 || span < 0 || base > kMaxPosition || span > kMaxPosition - base) {
        return false;
    }
    // Inside the part that the stream already is, never past its end.
    if (span > span_ - base) span = span_ - base > 0 ? span_ - base : 0;
    base_ += base;
    span_ = span;
    if (length_ >= 0) {
        const std::int64_t held = length_ - base;
        length_ = held < 0 ? 0 : held < span ? held : span;
    }
    position_ = 0;
    windowStart_ = 0;
    windowLength_ = 0;
    pastLongSkip_ = false;
    // Kept loads are at offsets of the part the stream was.
    keepLoads(nullptr, 0);
    return true;
}

// The part of read that loads the window where it does not hold the bytes.
std::int32_t FileStream::readBeyondWindow(std::uint8_t* dest, std::int32_t count) {
    if (!isOpen() || count <= 0) return 0;
    std::int32_t done = 0;
    while (done < count) {
        std::int64_t inWindow = position_ - windowStart_;
        if (inWindow < 0 || inWindow >= windowLength_) {
            // A window, or only what is asked for past a long skip or where
            // the caller wants no more; never past the limit, unless the
            // read itself reaches beyond it.
            const std::int32_t asked = count - done;
            const bool window = !pastLongSkip_ && !onlyAsked_;
            std::int64_t load = window ? kWindowSize : asked;
            if (load > loadLimit_ - position_) load = loadLimit_ - position_;
            if (load < asked) load = asked;
            if (load > kWindowSize) load = kWindowSize;
            // Empty while it loads: the observer is told of the bytes
            // before the window takes them in.
            windowLength_ = 0;
            windowStart_ = position_;
            // Bytes kept from an earlier load are not read again.
            const std::int32_t served =
                servedFromKept(position_, window_, static_cast<std::int32_t>(load));
            if (served > 0) {
                servedAgain_ += served;
                windowLength_ = served;
                notify(position_, window_, served);
                lastReadFailed_ = false;
            } else {
                bool failed;
                windowLength_ = readFile(position_, window_, static_cast<std::int32_t>(load),
                                         Read::kOwn, failed);
                // A load of what was asked alone (a header) is not worth keeping.
                if (keeping_ && window) keepWindow();
            }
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
    bool failed;
    const std::int32_t n = readFile(offset, dest, count, Read::kOwn, failed);
    position_ = offset + n;
    return n;
}

std::int32_t FileStream::readDirect(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    if (!isOpen() || offset < 0) return -1;
    if (count <= 0 || offset > kMaxPosition) return 0;
    bool failed;
    const std::int32_t n = readFile(offset, dest, count, Read::kDirect, failed);
    return failed ? -1 : n;
}

FileStream::Holds FileStream::holdsUpTo(std::int64_t end) {
    // An empty window holds nothing, wherever its last load was tried.
    if (windowLength_ > 0 && end <= windowStart_ + windowLength_) return Holds::kYes;
    if (length_ >= 0) return end <= length_ ? Holds::kYes : Holds::kNo;
    if (!isOpen() || end > kMaxPosition || end > span_) return Holds::kNo;
    std::uint8_t last;
    bool failed;
    if (readFile(end - 1, &last, 1, Read::kOwn, failed) == 1) return Holds::kYes;
    return failed ? Holds::kReadFailed : Holds::kNo;
}

void FileStream::keepLoads(std::uint8_t* store, std::int32_t capacity) {
    store_ = store;
    storeCapacity_ = store != nullptr && capacity > 0 ? capacity : 0;
    storeUsed_ = 0;
    keptCount_ = 0;
    keeping_ = storeCapacity_ > 0;
    if (keeping_ && isOpen()) keepWindow();
}

void FileStream::keepWindow() {
    if (windowLength_ <= 0 || keptCount_ == kMaxKeptLoads ||
        windowLength_ > storeCapacity_ - storeUsed_) {
        return;
    }
    std::memcpy(store_ + storeUsed_, window_, static_cast<std::size_t>(windowLength_));
    kept_[keptCount_++] = {windowStart_, storeUsed_, windowLength_};
    storeUsed_ += windowLength_;
}

std::int32_t FileStream::servedFromKept(std::int64_t offset, std::uint8_t* dest,
                                        std::int32_t count) const {
    for (int i = 0; i < keptCount_; ++i) {
        const KeptLoad& load = kept_[i];
        const std::int64_t inLoad = offset - load.offset;
        if (inLoad < 0 || inLoad >= load.count) continue;
        const std::int32_t n =
            load.count - inLoad < count ? static_cast<std::int32_t>(load.count - inLoad) : count;
        std::memcpy(dest, store_ + load.at + inLoad, static_cast<std::size_t>(n));
        return n;
    }
    return 0;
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

// One positional read of the file, and the only one. Nothing at or past the
// length known at open is asked for, and below it every byte asked for is
// there: a read that delivers fewer has failed. Only the first failure is
// kept: it is the cause of what follows. The bytes that an own read
// delivered, also those before a failure, are reported.
std::int32_t FileStream::readFile(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                  Read read, bool& failed) {
    std::int32_t wanted = count;
    // The part's end, where the file's own is unknown or further.
    const std::int64_t end = length_ >= 0 ? length_ : span_;
    if (end - offset < wanted) {
        wanted = offset < end ? static_cast<std::int32_t>(end - offset) : 0;
    }
    int error = 0;
    const std::int32_t n = wanted > 0 ? file_.readAt(base_ + offset, dest, wanted, error) : 0;
    if (error == 0 && n < wanted && length_ >= 0) error = kFileShrank;
    if (error_ == 0) error_ = error;
    failed = error != 0;
    if (read == Read::kOwn) {
        if (n > 0) notify(offset, dest, n);
        // Set after the observer has been told: its reads, made through
        // readDirect, never set it.
        lastReadFailed_ = failed;
    }
    return n;
}

}  // namespace d88
