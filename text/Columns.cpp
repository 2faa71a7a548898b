// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Columns.h"

#include <cstdint>

#include "Names.h"

namespace text {

namespace {

// What a range of code points takes.
enum Kind : std::uint8_t {
    kZero,       // no column: combining marks and format characters
    kNarrow,     // one column
    kWide,       // two columns
    kTextEmoji,  // one column, two with U+FE0F after it
};

struct ColumnRange {
    std::uint32_t first;
    Kind kind;
};

#include "ColumnTable.inc"

constexpr char32_t kEmojiPresentation = 0xFE0F;

Kind kindOf(char32_t point) {
    // The last range whose first code point is at or below `point`.
    std::size_t low = 0, high = sizeof kColumnTable / sizeof kColumnTable[0];
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (kColumnTable[middle].first <= point) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return kColumnTable[low].kind;
}

// The character at `bytes` (`length` bytes, at least 1): its length, with
// its code point in `point`; 0 for a byte that does not decode.
std::size_t decodeNext(const unsigned char* bytes, std::size_t length, char32_t& point) {
    if (bytes[0] < 0x80) {
        point = bytes[0];
        return 1;
    }
    return decodeUtf8(bytes, length, point);
}

}  // namespace

int columnsOf(char32_t point) {
    switch (kindOf(point)) {
        case kZero:
            return 0;
        case kWide:
            return 2;
        case kNarrow:
        case kTextEmoji:
            break;
    }
    return 1;
}

std::size_t columnsOf(const char* text, std::size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t ascii = 0;
    while (ascii < length && bytes[ascii] < 0x80) ++ascii;
    if (ascii == length) return length;  // most text: one column a byte
    std::size_t columns = ascii;
    Kind previous = ascii > 0 ? kindOf(bytes[ascii - 1]) : kNarrow;
    for (std::size_t at = ascii; at < length;) {
        char32_t point = 0;
        const std::size_t n = decodeNext(bytes + at, length - at, point);
        if (n == 0) {
            // A byte that does not decode: one column, as its escape is wider anyway.
            ++columns;
            ++at;
            previous = kNarrow;
            continue;
        }
        at += n;
        if (point == kEmojiPresentation && previous == kTextEmoji) {
            ++columns;  // the emoji before it is shown as emoji: two columns
            previous = kWide;
            continue;
        }
        const Kind kind = kindOf(point);
        columns += kind == kZero ? 0 : kind == kWide ? 2 : 1;
        previous = kind;
    }
    return columns;
}

std::size_t clusterLength(const char* text, std::size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    char32_t point = 0;
    const std::size_t first = decodeNext(bytes, length, point);
    if (first == 0) return 1;  // a byte that does not decode carries no mark
    std::size_t at = first;
    while (at < length && bytes[at] >= 0x80) {
        const std::size_t n = decodeNext(bytes + at, length - at, point);
        if (n == 0 || kindOf(point) != kZero) break;
        at += n;
    }
    return at;
}

}  // namespace text
