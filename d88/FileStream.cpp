#include "FileStream.h"

#include <climits>
#include <cstring>

namespace {
// Positions beyond this are never asked for by a D88 file (an image offset
// plus a track offset stays below 2^32); it keeps every sum far from overflow.
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 40;
}  // namespace

bool FileStream::open(const char* path) {
    close();
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) return false;
    // The window does the buffering; a second buffer in the C library would
    // only copy every byte twice.
    if (std::setvbuf(file_, nullptr, _IONBF, 0) != 0) {
        close();
        return false;
    }
    return true;
}

void FileStream::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    position_ = 0;
    filePosition_ = -1;
    windowStart_ = 0;
    windowLength_ = 0;
    hadError_ = false;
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
    if (file_ == nullptr || count <= 0) return 0;
    std::int32_t done = 0;
    while (done < count) {
        const std::int64_t inWindow = position_ - windowStart_;
        if (inWindow >= 0 && inWindow < windowLength_) {
            const std::int64_t available = windowLength_ - inWindow;
            const std::int32_t n =
                static_cast<std::int32_t>(available < count - done ? available : count - done);
            std::memcpy(dest + done, window_ + inWindow, static_cast<std::size_t>(n));
            done += n;
            position_ += n;
        } else if (!refill()) {
            break;
        }
    }
    return done;
}

// Loads the window from the read position on. False when the file delivers
// nothing there.
bool FileStream::refill() {
    windowStart_ = position_;
    windowLength_ = 0;
    if (filePosition_ != position_ && !seekFile(position_)) {
        hadError_ = true;
        filePosition_ = -1;
        return false;
    }
    std::clearerr(file_);  // an earlier end of file must not end this read
    const std::size_t n = std::fread(window_, 1, sizeof window_, file_);
    if (n < sizeof window_ && std::ferror(file_)) {
        hadError_ = true;
        filePosition_ = -1;  // a failed read leaves the file position unspecified
        return false;
    }
    windowLength_ = static_cast<std::int32_t>(n);
    filePosition_ = position_ + windowLength_;
    return n > 0;
}

// Seeks in steps of at most LONG_MAX, so that positions beyond it are reached
// where `long` is 32 bits wide.
bool FileStream::seekFile(std::int64_t offset) {
    std::int64_t step = offset < LONG_MAX ? offset : LONG_MAX;
    if (std::fseek(file_, static_cast<long>(step), SEEK_SET) != 0) return false;
    for (offset -= step; offset > 0; offset -= step) {
        step = offset < LONG_MAX ? offset : LONG_MAX;
        if (std::fseek(file_, static_cast<long>(step), SEEK_CUR) != 0) return false;
    }
    return true;
}
