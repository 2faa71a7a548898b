// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A small JSON writer over an Output: it places the commas and the colons,
// and escapes strings, so that a view says only what goes where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Output.h"

namespace d88list {

class JsonWriter {
  public:
    explicit JsonWriter(Output& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next value in an object: one of d88list's own words,
    // with nothing to escape. Inline, so that a literal's length is known
    // where it is written.
    template <std::size_t N>
    void key(const char (&name)[N]) {
        // The comma, the quoted name and the colon: one piece to put.
        char piece[N + 3];
        std::size_t at = 0;
        if (hasItems_[depth_]) piece[at++] = ',';
        hasItems_[depth_] = true;
        piece[at++] = '"';
        std::memcpy(piece + at, name, N - 1);
        at += N - 1;
        piece[at++] = '"';
        piece[at++] = ':';
        out_.put(piece, at);
        afterKey_ = true;
    }

    void number(std::int64_t number) {
        value();
        out_.putNumber(number);
    }
    void boolean(bool value);
    void null();
    // A string of text that needs no decoding: '"', '\' and control
    // characters are escaped.
    void string(const char* text);
    // Bytes as lower-case hexadecimal digits, in a string.
    void hex(const char* bytes, std::size_t length);
    // A string whose contents the caller puts itself, escaped, between
    // beginString and endString.
    Output& beginString();
    void endString() { out_.put('"'); }

  private:
    static constexpr int kMaxDepth = 16;
    // The comma before a value where one is needed.
    void value() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (hasItems_[depth_]) out_.put(',');
        hasItems_[depth_] = true;
    }
    void open(char bracket) {
        value();
        out_.put(bracket);
        // Deeper than any document of d88list: the commas stay right at the limit.
        if (depth_ < kMaxDepth) ++depth_;
        hasItems_[depth_] = false;
    }
    void close(char bracket) {
        out_.put(bracket);
        if (depth_ > 0) --depth_;
    }

    Output& out_;
    int depth_ = 0;
    bool afterKey_ = false;
    bool hasItems_[kMaxDepth + 1] = {};
};

}  // namespace d88list
