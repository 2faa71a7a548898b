// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "JsonWriter.h"

namespace d88list {

// Writes JSON literals and strings, each passing once through value(), which settles the comma or
// uses up the pending key before the first byte goes out.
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
    const char* p = text;
    // The longest start that needs no escape goes out in one piece.
    while (*p != '\0' && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20 &&
           *p != 0x7F) {
        ++p;
    }
    out.put(text, static_cast<std::size_t>(p - text));
    // Starts at the byte that ended the plain run; bytes from 0x80 up pass unchanged, so UTF-8
    // sequences stay whole.
    for (; *p != '\0'; ++p) {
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
        // Without the unsigned cast a negative char would index outside kDigits; 0xAF gives 10 and
        // 15, "af".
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
