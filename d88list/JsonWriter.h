// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A small JSON writer over an Output: it places the commas and the colons,
// and escapes strings, so that a view says only what goes where.
#pragma once

#include <cstdint>

#include "Output.h"

namespace d88list {

class JsonWriter {
  public:
    explicit JsonWriter(Output& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next value in an object.
    void key(const char* name);

    void number(std::int64_t value);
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
    void value();  // the comma before a value where one is needed
    void open(char bracket);
    void close(char bracket);

    Output& out_;
    int depth_ = 0;
    bool afterKey_ = false;
    bool hasItems_[kMaxDepth + 1] = {};
};

}  // namespace d88list
