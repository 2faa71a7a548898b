#include "FileStream.h"

#include <cstring>

namespace {
// Positions beyond this are never asked for by a D88 file (an image offset
// plus a track offset stays below 2^32); it keeps every sum far from overflow.
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 40;
}  // namespace

bool FileStream::open(const char* path) {
    close();
    error_ = file_.open(path);
    return error_ == 0;
}

void FileStream::close() {
    file_.close();
    position_ = 0;
    windowStart_ = 0;
    windowLength_ = 0;
}

bool FileStream::seekTo(std::int64_t offset) {
    if (offset < 0 || offset > kMaxPosition) return false;
    position_ = offset;
    return true;
}

bool FileStream::skip(std::int64_t count) {
    if (count < 0) return false;
    return seekTo(position_ + (count > kMaxPosition ? kMaxPosition + 1 : count));
}

std::int32_t FileStream::read(std::uint8_t* dest, std::int32_t count) {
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
    if (error_ == 0) error_ = error;
    return n;
}
