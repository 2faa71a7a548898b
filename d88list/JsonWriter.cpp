// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "JsonWriter.h"

namespace d88list {

void JsonWriter::value() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasItems_[depth_]) out_.put(',');
    hasItems_[depth_] = true;
}

void JsonWriter::open(char bracket) {
    value();
    out_.put(bracket);
    // Deeper than any document of d88list: the commas stay right at the limit.
    if (depth_ < kMaxDepth) ++depth_;
    hasItems_[depth_] = false;
}

void JsonWriter::close(char bracket) {
    out_.put(bracket);
    if (depth_ > 0) --depth_;
}

void JsonWriter::key(const char* name) {
    string(name);
    out_.put(':');
    afterKey_ = true;
}

void JsonWriter::number(std::int64_t number) {
    value();
    out_.putNumber(number);
}

void JsonWriter::boolean(bool truth) {
    value();
    out_.put(truth ? "true" : "false");
}

void JsonWriter::null() {
    value();
    out_.put("null");
}

void JsonWriter::string(const char* text) {
    Output& out = beginString();
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '"' || byte == '\\') {
            out.put('\\');
            out.put(*p);
        } else if (byte < 0x20 || byte == 0x7F) {
            out.put("\\u00");
            out.putHex2(byte);
        } else {
            out.put(*p);
        }
    }
    endString();
}

void JsonWriter::hex(const char* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    Output& out = beginString();
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned byte = static_cast<unsigned char>(bytes[i]);
        out.put(kDigits[byte >> 4]);
        out.put(kDigits[byte & 15]);
    }
    endString();
}

Output& JsonWriter::beginString() {
    value();
    out_.put('"');
    return out_;
}

}  // namespace d88list
