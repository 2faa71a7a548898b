// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Names.h"

#include <cstdint>
#include <cstring>

namespace d88list {

namespace {

#include "ShiftJisTable.inc"

constexpr std::size_t kTrailCount = 188;

// The table index of a lead byte, or -1 when it leads no double-byte character.
int leadIndex(unsigned char lead) {
    if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC) return lead - 0xE0 + (0x9F - 0x81 + 1);
    return -1;
}

int trailIndex(unsigned char trail) {
    if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
    if (trail >= 0x80 && trail <= 0xFC) return trail - 0x80 + (0x7E - 0x40 + 1);
    return -1;
}

#ifdef _WIN32
constexpr bool kBackslashIsText = true;
#else
constexpr bool kBackslashIsText = false;
#endif

bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

void putUtf8(Output& out, char32_t point) {
    char bytes[4];
    std::size_t length;
    if (point < 0x80) {
        bytes[0] = static_cast<char>(point);
        length = 1;
    } else if (point < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (point >> 6));
        bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
        length = 2;
    } else if (point < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (point >> 12));
        bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (point >> 18));
        bytes[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (point & 0x3F));
        length = 4;
    }
    out.put(bytes, length);
}

void putByteEscapes(Output& out, const unsigned char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        out.put("\\x", 2);
        out.putHex2(bytes[i]);
    }
}

using Decoder = std::size_t (*)(const unsigned char*, std::size_t, char32_t&);

// Decodes `length` bytes with `decode` and writes them with `escapes`.
// `backslashIsText`: a backslash shows as it is in the text form (a
// Windows path's separator).
void putDecoded(Output& out, const unsigned char* bytes, std::size_t length, Decoder decode,
                Escapes escapes, bool backslashIsText) {
    std::size_t at = 0;
    while (at < length) {
        char32_t point = 0;
        const std::size_t n = decode(bytes + at, length - at, point);
        if (n == 0) {
            if (escapes == Escapes::kText) {
                putByteEscapes(out, bytes + at, 1);
            } else {
                putUtf8(out, 0xFFFD);
            }
            ++at;
            continue;
        }
        if (point == '"' || (point == '\\' && (escapes == Escapes::kJson || !backslashIsText))) {
            out.put('\\');
            out.put(static_cast<char>(point));
        } else if (isControl(point)) {
            if (escapes == Escapes::kText) {
                putByteEscapes(out, bytes + at, n);
            } else {
                out.put("\\u00", 4);
                out.putHex2(static_cast<unsigned>(point));
            }
        } else {
            putUtf8(out, point);
        }
        at += n;
    }
}

}  // namespace

std::size_t decodeShiftJis(const unsigned char* bytes, std::size_t left, char32_t& point) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if (lead >= 0xA1 && lead <= 0xDF) {  // half-width katakana
        point = static_cast<char32_t>(0xFF61 + (lead - 0xA1));
        return 1;
    }
    const int row = leadIndex(lead);
    if (row < 0 || left < 2) return 0;
    const int column = trailIndex(bytes[1]);
    if (column < 0) return 0;
    const std::uint16_t unit = kShiftJisTable[static_cast<std::size_t>(row) * kTrailCount +
                                              static_cast<std::size_t>(column)];
    if (unit == 0) return 0;
    point = unit;
    return 2;
}

std::size_t decodeUtf8(const unsigned char* bytes, std::size_t left, char32_t& point) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (left < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    point = value;
    return length;
}

void putDiskName(Output& out, const char* name, std::size_t length, Escapes escapes) {
    putDecoded(out, reinterpret_cast<const unsigned char*>(name), length, decodeShiftJis, escapes,
               false);
}

void putPath(Output& out, const char* path, Escapes escapes) {
    putDecoded(out, reinterpret_cast<const unsigned char*>(path), std::strlen(path), decodeUtf8,
               escapes, kBackslashIsText);
}

bool isUtf8(const char* text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = std::strlen(text);
    while (left > 0) {
        char32_t point = 0;
        const std::size_t n = decodeUtf8(bytes, left, point);
        if (n == 0) return false;
        bytes += n;
        left -= n;
    }
    return true;
}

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

}  // namespace d88list
