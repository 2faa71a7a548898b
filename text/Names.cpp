// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Names.h"

#include <cstdint>
#include <cstring>

namespace text {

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

// The characters that are shown escaped: besides the controls, those that
// would make a shown text read in another order than its bytes (the
// bidirectional marks, embeddings, overrides and isolates) or break its
// line where the text has no line break (the line and paragraph separators).
bool mustEscape(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E ||
           point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0x2028 || point == 0x2029;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The shown form of one character or of one byte that does not decode.
struct Shown {
    char bytes[16];  // the longest: a 3-byte character escaped byte by byte
    std::size_t length = 0;

    void put(char c) { bytes[length++] = c; }
    void putHex(unsigned value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            put(kHexDigits[(value >> shift) & 15]);
    }
    void putByteEscapes(const unsigned char* from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            put('\\');
            put('x');
            putHex(from[i], 2);
        }
    }
    void putUtf8(char32_t point) {
        if (point < 0x80) {
            put(static_cast<char>(point));
        } else if (point < 0x800) {
            put(static_cast<char>(0xC0 | (point >> 6)));
            put(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            put(static_cast<char>(0xE0 | (point >> 12)));
            put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            put(static_cast<char>(0xF0 | (point >> 18)));
            put(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
};

using Decoder = std::size_t (*)(const unsigned char*, std::size_t, char32_t&);

// Decodes the character at `bytes` (`left` bytes, at least 1) with `decode`
// and gives its shown form with `escapes` in `shown`; returns the bytes it
// takes, at least 1. `backslashIsText`: a backslash shows as it is in the
// text form (a Windows path's separator).
std::size_t showNext(const unsigned char* bytes, std::size_t left, Decoder decode, Escapes escapes,
                     bool backslashIsText, Shown& shown) {
    shown.length = 0;
    char32_t point = 0;
    const std::size_t n = decode(bytes, left, point);
    if (n == 0) {
        if (escapes == Escapes::kText) {
            shown.putByteEscapes(bytes, 1);
        } else {
            shown.putUtf8(0xFFFD);
        }
        return 1;
    }
    if (point == '"' || (point == '\\' && (escapes == Escapes::kJson || !backslashIsText))) {
        shown.put('\\');
        shown.put(static_cast<char>(point));
    } else if (mustEscape(point)) {
        if (escapes == Escapes::kText) {
            shown.putByteEscapes(bytes, n);
        } else {
            shown.put('\\');
            shown.put('u');
            shown.putHex(static_cast<unsigned>(point), 4);
        }
    } else {
        shown.putUtf8(point);
    }
    return n;
}

// Decodes `length` bytes with `decode` and hands their shown form to
// `sink`, many characters a piece.
void putDecoded(const Sink& sink, const unsigned char* bytes, std::size_t length, Decoder decode,
                Escapes escapes, bool backslashIsText) {
    char piece[256];
    std::size_t used = 0;
    Shown shown;
    for (std::size_t at = 0; at < length;) {
        at += showNext(bytes + at, length - at, decode, escapes, backslashIsText, shown);
        if (shown.length > sizeof piece - used) {
            sink.put(sink.context, piece, used);
            used = 0;
        }
        std::memcpy(piece + used, shown.bytes, shown.length);
        used += shown.length;
    }
    if (used > 0) sink.put(sink.context, piece, used);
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

void putDiskName(const Sink& sink, const char* name, std::size_t length, Escapes escapes) {
    putDecoded(sink, reinterpret_cast<const unsigned char*>(name), length, decodeShiftJis, escapes,
               false);
}

void putUtf8Text(const Sink& sink, const char* text, std::size_t length, Escapes escapes) {
    putDecoded(sink, reinterpret_cast<const unsigned char*>(text), length, decodeUtf8, escapes,
               false);
}

void putPath(const Sink& sink, const char* path, Escapes escapes) {
    putDecoded(sink, reinterpret_cast<const unsigned char*>(path), std::strlen(path), decodeUtf8,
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

std::size_t showPath(const char* path, char* shown, std::size_t room) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(path);
    const std::size_t length = std::strlen(path);
    std::size_t used = 0;
    Shown next;
    for (std::size_t at = 0; at < length;) {
        at += showNext(bytes + at, length - at, decodeUtf8, Escapes::kText, kBackslashIsText, next);
        if (next.length > room - 1 - used) break;
        std::memcpy(shown + used, next.bytes, next.length);
        used += next.length;
    }
    shown[used] = '\0';
    return used;
}

}  // namespace text
