// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Output.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace d88list {

namespace {

#ifdef _WIN32
// The console handle behind `stream`, or null when it is redirected.
HANDLE consoleOf(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
#endif

// The length of the longest prefix of `bytes` that does not end inside a
// UTF-8 sequence: a flush never splits a character.
std::size_t wholeCharacters(const char* bytes, std::size_t length) {
    std::size_t start = length;
    // A sequence is at most 4 bytes: look back over at most 3 continuation bytes.
    while (start > 0 && length - start < 4 &&
           (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) return length;
    const unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) < need ? start - 1 : length;
}

}  // namespace

Output::Output(std::FILE* stream) : stream_(stream) {
    std::setvbuf(stream_, nullptr, _IONBF, 0);
#ifdef _WIN32
    console_ = consoleOf(stream_) != nullptr;
    // The C library opens the standard streams in text mode.
    crlf_ = !console_;
#else
    fd_ = fileno(stream_);
#endif
}

#ifndef _WIN32
Output::Output(int fd) : fd_(fd) {}
#endif

Output::Output(Sink sink, void* context) : sink_(sink), context_(context) {}

std::size_t Output::lineFeeds(const char* text, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i) count += text[i] == '\n';
    return count;
}

// The part of put for text that does not fit what is left of the buffer.
void Output::putInPieces(const char* text, std::size_t length) {
    while (length > 0) {
        if (used_ == kBufferSize) flush();
        const std::size_t room = kBufferSize - used_;
        const std::size_t n = length < room ? length : room;
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
        text += n;
        length -= n;
    }
}

void Output::putNumber(std::int64_t value) {
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Counted on the magnitude as unsigned, so that the smallest value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t length = 1;
    for (std::uint64_t power = 10; length < 20 && magnitude >= power; power *= 10) ++length;
    if (value < 0) ++length;
    // The digits go straight into the buffer where they fit, from the last
    // one back, two at a time.
    char digits[24];
    const bool direct = length <= kBufferSize - used_;
    char* at = (direct ? buffer_ + used_ : digits) + length;
    while (magnitude >= 100) {
        const std::size_t pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    }
    if (magnitude >= 10) {
        const std::size_t pair = static_cast<std::size_t>(magnitude) * 2;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--at = '-';
    if (direct) {
        used_ += length;
        count_ += length;
    } else {
        put(digits, length);
    }
}

void Output::putHex2(unsigned value) {
    static const char kDigits[] = "0123456789ABCDEF";
    const char pair[2] = {kDigits[(value >> 4) & 15], kDigits[value & 15]};
    put(pair, 2);
}

void Output::flush() {
    std::size_t length = console_ ? wholeCharacters(buffer_, used_) : used_;
    if (length == 0 && used_ == kBufferSize) length = used_;  // no UTF-8 at all: write it as it is
    if (length > 0 && error_ == 0 && !writeBytes(buffer_, length)) {
        used_ = 0;  // nothing more is written after a failure
        return;
    }
    std::memmove(buffer_, buffer_ + length, used_ - length);
    used_ -= length;
}

bool Output::writeBytes(const char* bytes, std::size_t length) {
    if (sink_ != nullptr) {
        sink_(context_, bytes, length);
        return true;
    }
#ifdef _WIN32
    if (console_) {
        static wchar_t wide[kBufferSize];
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(length), wide,
                                              static_cast<int>(kBufferSize));
        DWORD written = 0;
        const HANDLE console = consoleOf(stream_);
        if (units > 0 && console != nullptr &&
            WriteConsoleW(console, wide, static_cast<DWORD>(units), &written, nullptr) &&
            written == static_cast<DWORD>(units)) {
            return true;
        }
        error_ = EIO;
        systemError_ = GetLastError();
        return false;
    }
#endif
#ifdef _WIN32
    errno = 0;
    // Windows' C library reports some failed writes only through ferror.
    if (std::fwrite(bytes, 1, length, stream_) == length && !std::ferror(stream_)) return true;
    error_ = errno != 0 ? errno : EIO;
    systemError_ = GetLastError();
    return false;
#else
    // The descriptor itself: the stream is unbuffered, and nothing but this
    // class writes to it.
    while (length > 0) {
        const ssize_t n = ::write(fd_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 && errno != 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
#endif
}

}  // namespace d88list
