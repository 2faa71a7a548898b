#include "FileStream.h"

#include <climits>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace {
// Positions beyond this are never asked for by a D88 file (an image offset
// plus a track offset stays below 2^32); it keeps every sum far from overflow.
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 40;
}  // namespace

bool FileStream::open(const char* path) {
    close();
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) return false;
#ifdef _WIN32
    // Seeking a pipe or a device does not fail on Windows, it only leaves the
    // reads where they were: anything but a disk file would yield wrong bytes.
    struct _stat64 status;
    if (_fstat64(_fileno(file_), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        close();
        return false;
    }
#endif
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

std::int32_t FileStream::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    if (file_ == nullptr || count <= 0 || !seekTo(offset)) return 0;
    const std::int64_t inWindow = offset - windowStart_;
    if (inWindow >= 0 && inWindow + count <= windowLength_) return read(dest, count);
    // The first read of a file loads the window: the first image's header,
    // read again when it is selected, and its first tracks lie there.
    if (windowLength_ == 0) return read(dest, count);
    const std::int32_t n = readFile(offset, dest, count);
    position_ = offset + n;
    return n;
}

// Loads the window so that it holds the read position. False when the file
// delivers nothing there.
bool FileStream::refill() {
    // A position a little ahead of where the file stands (a scan that skipped
    // past the window's end) is reached by reading on, without a seek.
    const std::int64_t gap = position_ - filePosition_;
    windowStart_ =
        filePosition_ >= 0 && gap >= 0 && gap < kWindowSize / 4 ? filePosition_ : position_;
    windowLength_ = readFile(windowStart_, window_, kWindowSize);
    return position_ - windowStart_ < windowLength_;
}

// Reads up to `count` bytes at `offset` from the file itself into `dest`.
std::int32_t FileStream::readFile(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
    if (!moveFileTo(offset)) return 0;
    std::clearerr(file_);  // an earlier end of file must not end this read
    const std::size_t n = std::fread(dest, 1, static_cast<std::size_t>(count), file_);
    filePosition_ = offset + static_cast<std::int64_t>(n);
    if (n < static_cast<std::size_t>(count) && std::ferror(file_)) {
        // The bytes before the error are the file's; where it stands now is not known.
        hadError_ = true;
        filePosition_ = -1;
    }
    return static_cast<std::int32_t>(n);
}

// Seeks the file itself to `offset`, unless it stands there already.
bool FileStream::moveFileTo(std::int64_t offset) {
    if (filePosition_ == offset) return true;
    if (!seekFile(offset)) {
        hadError_ = true;
        filePosition_ = -1;
        return false;
    }
    filePosition_ = offset;
    return true;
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
