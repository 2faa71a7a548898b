// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Columns.h"

#include "Names.h"

namespace text {

int columnsOf(char32_t p) {
    // The wide and fullwidth blocks of East Asian scripts; ambiguous
    // characters count as narrow, as terminals outside East Asia show them.
    const bool wide = (p >= 0x1100 && p <= 0x115F) || (p >= 0x2E80 && p <= 0x303E) ||
                      (p >= 0x3041 && p <= 0x33FF) || (p >= 0x3400 && p <= 0x4DBF) ||
                      (p >= 0x4E00 && p <= 0x9FFF) || (p >= 0xA000 && p <= 0xA4CF) ||
                      (p >= 0xAC00 && p <= 0xD7A3) || (p >= 0xF900 && p <= 0xFAFF) ||
                      (p >= 0xFE30 && p <= 0xFE4F) || (p >= 0xFF00 && p <= 0xFF60) ||
                      (p >= 0xFFE0 && p <= 0xFFE6) || (p >= 0x20000 && p <= 0x3FFFD);
    return wide ? 2 : 1;
}

std::size_t columnsOf(const char* text, std::size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t ascii = 0;
    while (ascii < length && bytes[ascii] < 0x80) ++ascii;
    if (ascii == length) return length;  // most text: one column a byte
    std::size_t columns = 0;
    while (length > 0) {
        char32_t point = 0;
        std::size_t n = decodeUtf8(bytes, length, point);
        if (n == 0) n = 1;  // not text: one column, as an escape would be wider anyway
        columns += n == 1 ? 1 : static_cast<std::size_t>(columnsOf(point));
        bytes += n;
        length -= n;
    }
    return columns;
}

}  // namespace text
