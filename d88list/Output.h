// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Buffered text output to standard output or standard error that keeps the
// reason of the first write that failed. On Windows a console gets the text
// through its wide-character output, so that Japanese names and paths show
// whatever the console's code page; redirected output is the UTF-8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/Sink.h"

namespace d88list {

class Output {
  public:
    // Writes to `stream` (stdout or stderr), which is made unbuffered: the
    // buffer here is the only one, so each flush is one write whose failure
    // is seen where it happens.
    explicit Output(std::FILE* stream);
    // Where the bytes go instead of a stream: each flush hands them to
    // `sink` with `context`. A sink cannot fail.
    using Sink = void (*)(void* context, const char* bytes, std::size_t length);
    Output(Sink sink, void* context);
#ifndef _WIN32
    // Writes to the descriptor `fd`, which nothing else writes to: a stream
    // of a front end's own beside the standard ones (the page's JSON).
    explicit Output(int fd);
#endif
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(const char* text, std::size_t length) {
        count_ += length;
        if (crlf_) count_ += lineFeeds(text, length);
        // Most pieces are a few bytes and fit: a plain copy.
        if (length <= kBufferSize - used_) {
            std::memcpy(buffer_ + used_, text, length);
            used_ += length;
            return;
        }
        putInPieces(text, length);
    }
    // Inline, so that the length of a literal is known where it is written.
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(char c) { put(&c, 1); }
    void putNumber(std::int64_t value);
    // Two upper-case hexadecimal digits.
    void putHex2(unsigned value);
    // This output as the sink of a shown name or path (text/Names.h).
    text::Sink textSink() {
        return {[](void* self, const char* bytes, std::size_t length) {
                    static_cast<Output*>(self)->put(bytes, length);
                },
                this};
    }

    // Writes out what the buffer holds. After a failed write nothing more is
    // written; the failure is kept.
    void flush();
    // The errno value of the first write that failed, 0 while none has.
    int error() const { return error_; }
    // Windows: the system's own error code of the first write that failed
    // (GetLastError), which tells a broken pipe from another EINVAL; 0
    // elsewhere and while no write has failed.
    unsigned long systemError() const { return systemError_; }
    // The bytes put so far, written or not; on Windows, with the CR that a
    // redirected text stream writes before each line feed.
    std::uint64_t count() const { return count_; }

  private:
    static constexpr std::size_t kBufferSize = 4096;
    void putInPieces(const char* text, std::size_t length);
    static std::size_t lineFeeds(const char* text, std::size_t length);
    bool writeBytes(const char* bytes, std::size_t length);

    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    Sink sink_ = nullptr;
    void* context_ = nullptr;
    std::uint64_t count_ = 0;
    bool console_ = false;
    bool crlf_ = false;  // a Windows text stream that is no console
    int error_ = 0;
    unsigned long systemError_ = 0;
    std::size_t used_ = 0;
    char buffer_[kBufferSize];
};

}  // namespace d88list
