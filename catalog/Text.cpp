// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Text.h"

#include <cstring>

namespace catalog {

// Vets a catalogue's bytes before they are read and turns positions in them into something to
// show. checkText stops at the first fault and gives its byte offset; placeOf makes a line and
// column of an offset by scanning from the start of the text. putUtf8 goes the other way, from a
// code point to bytes. The functions share no state, and a byte-order mark matters only to
// placeOf, which starts its first line after it.
std::size_t byteOrderMarkLength(const char* bytes, std::size_t size) {
    return size >= 3 && std::memcmp(bytes, kByteOrderMark, 3) == 0 ? 3 : 0;
}

TextCheck checkText(const char* text, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t at = 0;
    while (at < size) {
        // Printable ASCII is nearly all of every catalogue: eight bytes at a
        // time where none has its top bit set or lies below 0x20 (a test of
        // all eight, so the byte order of the load does not matter).
        if (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101u;
            constexpr std::uint64_t kHighs = 0x8080808080808080u;
            // A byte below 0x20 sets its own top bit in the subtraction: 0x0A becomes 0xEA. A
            // borrow reaches the next byte only from such a byte, so it can't make a bad word
            // pass. Words with a line feed simply go on to the single-byte path.
            if (((word | (word - 0x20 * kOnes)) & kHighs) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[at];
        if (lead >= 0x20 && lead < 0x80) {
            ++at;
            continue;
        }
        std::uint32_t point;
        std::size_t length;
        if (lead < 0x80) {
            point = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            point = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            point = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            point = lead & 0x07u;
            length = 4;
        } else {
            // Continuation bytes with no lead end here, as do 0xC0 and 0xC1, which could start
            // only overlong two-byte forms; hence the overlong test below needs just lengths 3 and
            // 4.
            return {false, at, Reason::kBadUtf8, 0};
        }
        // Must come before the loop, which reads up to `length` bytes from `at`.
        if (length > size - at) return {false, at, Reason::kBadUtf8, 0};
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = bytes[at + k];
            if ((next & 0xC0) != 0x80) return {false, at, Reason::kBadUtf8, 0};
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) {
            return {false, at, Reason::kBadUtf8, 0};
        }
        if (!isXmlCharacter(point)) return {false, at, Reason::kBadCharacter, point};
        at += length;
    }
    // The reason means nothing when `valid` is true.
    return {true, size, Reason::kBadUtf8, 0};
}

std::size_t putUtf8(std::uint32_t point, char* out) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    if (point < 0x80) {
        bytes[0] = static_cast<unsigned char>(point);
        return 1;
    }
    if (point < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (point >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (point >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (point & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (point >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    return 4;
}

void placeOf(const char* bytes, std::size_t offset, std::uint32_t& line, std::uint32_t& column) {
    // Passing `offset` as the size skips the mark only when the offset lies at or past its end, so
    // the line never starts after the offset.
    std::size_t lineStart = byteOrderMarkLength(bytes, offset);
    std::uint32_t lines = 1;
    for (std::size_t at = lineStart; at < offset; ++at) {
        if (bytes[at] == '\n') {
            ++lines;
            lineStart = at + 1;
        }
    }
    std::uint32_t characters = 1;
    for (std::size_t at = lineStart; at < offset; ++at) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) ++characters;
    }
    line = lines;
    column = characters;
}

}  // namespace catalog
