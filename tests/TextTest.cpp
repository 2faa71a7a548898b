// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The text library on its own: the columns that a terminal gives to names
// and paths, the decoding of UTF-8 and Shift-JIS, and a path as the
// messages show it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/Columns.h"
#include "text/Names.h"

namespace {

// Paths of every kind of character, with the columns that a Japanese
// terminal gives them.
TEST(TextTest, ColumnsOfPaths) {
    const struct {
        const char* what;
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"ASCII", "disks/GAME 1.d88", 16},
        {"half-width katakana", "ｹﾞｰﾑ.d88", 8},
        {"kana", "ゲーム.d88", 10},
        {"kanji", "漢字.d88", 8},
        {"a kanji of plane 2", "\xF0\xA0\x80\x8B.d88", 6},  // U+2000B
        {"hangul", "디스크", 6},
        {"fullwidth forms", "ＡＢ１（２）", 12},
        {"the ideographic space",
         "a\xE3\x80\x80"
         "b",
         4},
        // Ambiguous: two columns, as a Japanese terminal shows them.
        {"star, circle and circled digit", "★○①.d88", 10},
        {"Greek", "αβγ", 6},
        {"box drawing", "─│┌┐", 8},
        {"Cyrillic", "Жж", 4},
        {"a Latin letter of Latin-1", "café", 5},
        {"a music sign", "♪", 2},
        {"emoji", "💾😀", 4},
        {"an emoji with its emoji presentation asked", "\xE2\x9D\xA4\xEF\xB8\x8F", 2},  // ❤️
        {"the same emoji as text", "\xE2\x9D\xA4", 1},                                  // ❤
        {"a keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", 2},                                   // 1️⃣
        // Each regional indicator counts 2: never fewer than a terminal shows.
        {"a flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 4},
        {"a combining acute accent", "e\xCC\x81.d88", 5},
        {"a combining voiced sound mark", "\xE3\x81\x8B\xE3\x82\x99", 2},  // か゛
        {"an enclosing circle", "a\xE2\x83\x9D", 1},
        {"a zero-width joiner",
         "a\xE2\x80\x8D"
         "b",
         2},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "x",
         1},
        // A format character that terminals draw keeps its width.
        {"a soft hyphen",
         "a\xC2\xAD"
         "b",
         4},
        {"bytes that do not decode", "a\xFF\xC0\xAF", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::columnsOf(c.text, std::strlen(c.text)), c.columns);
    }
}

TEST(TextTest, ColumnsOfCharacters) {
    const struct {
        char32_t point;
        int columns;
    } cases[] = {
        {U'a', 1},     {0x3041, 2},  {0x4E00, 2},  {0x9FFF, 2}, {0x20000, 2}, {0x3FFFD, 2},
        {0x0300, 0},   {0x036F, 0},  {0x20DD, 0},  {0x200B, 0}, {0xFE0F, 0},  {0x00A1, 2},
        {0x2605, 2},   {0x1F4BE, 2}, {0x1F1E6, 2}, {0xFF61, 1}, {0xFF9F, 1},  {0xFFE0, 2},
        {0x10FFFF, 1}, {0x0041, 1},  {0x2764, 1},  {0x00A9, 1}, {0x00AE, 2},  {0xE000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.point));
        EXPECT_EQ(text::columnsOf(c.point), c.columns);
    }
}

// A line breaks after a character and the marks of no width after it.
TEST(TextTest, ClustersKeepTheirMarks) {
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {
        {"ab", 1},
        {"e\xCC\x81x", 3},
        {"\xE2\x9D\xA4\xEF\xB8\x8Fx", 6},
        {"\xE3\x81\x8B\xE3\x82\x99\xE3\x81\x8B", 6},
        {"\xFF\xCC\x81", 1},  // a byte that does not decode takes no mark
        {"\xF0\x9F\x92\xBE", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::clusterLength(c.text, std::strlen(c.text)), c.length);
    }
}

// Each form is refused that is not the shortest for its value, and every
// value that is no character.
TEST(TextTest, Utf8DecodesOnlyShortestForms) {
    const struct {
        const char* what;
        const char* bytes;
        std::size_t length;  // 0: refused
        char32_t point;
    } cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"the least of 2 bytes", "\xC2\x80", 2, 0x80},
        {"an overlong 2-byte form", "\xC1\xBF", 0, 0},
        {"the least of 3 bytes", "\xE0\xA0\x80", 3, 0x800},
        {"an overlong 3-byte form", "\xE0\x9F\xBF", 0, 0},
        {"an overlong 3-byte '/'", "\xE0\x80\xAF", 0, 0},
        {"the least of 4 bytes", "\xF0\x90\x80\x80", 4, 0x10000},
        {"an overlong 4-byte form", "\xF0\x8F\xBF\xBF", 0, 0},
        {"an overlong 4-byte '/'", "\xF0\x80\x80\xAF", 0, 0},
        {"the last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"cut short", "\xE3\x81", 0, 0},
        {"a continuation byte alone", "\x80", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char32_t point = 0;
        const std::size_t length = text::decodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes),
                                                    std::strlen(c.bytes), point);
        EXPECT_EQ(length, c.length);
        if (c.length != 0) {
            EXPECT_EQ(point, c.point);
        }
    }
}

// Trail bytes run 0x40 to 0x7E and 0x80 to 0xFC, the last of them included.
TEST(TextTest, ShiftJisTrailBytes) {
    const struct {
        const char* bytes;
        std::size_t length;  // 0: no character
        char32_t point;
    } cases[] = {
        {"\x81\x40", 2, 0x3000}, {"\x81\x7E", 2, 0x00D7}, {"\x81\x80", 2, 0x00F7},
        {"\x81\xFC", 2, 0x25EF}, {"\x88\xFC", 2, 0x852D}, {"\x9F\xFC", 2, 0x6ECC},
        {"\xE0\xFC", 2, 0x73F1}, {"\x81\x7F", 0, 0},      {"\x81\xFD", 0, 0},
        {"\x81\x3F", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        char32_t point = 0;
        EXPECT_EQ(text::decodeShiftJis(reinterpret_cast<const unsigned char*>(c.bytes), 2, point),
                  c.length);
        if (c.length != 0) {
            EXPECT_EQ(point, c.point);
        }
    }
}

// A path for a message: escaped as the text listing shows it, and cut
// after the last whole character or escape that fits.
TEST(TextTest, ShownPathForAMessage) {
    char shown[64];
    EXPECT_EQ(text::showPath("a\x1B[2J\xE2\x80\xAE\"b\".d88", shown, sizeof shown), 29u);
    EXPECT_STREQ(shown, "a\\x1B[2J\\xE2\\x80\\xAE\\\"b\\\".d88");
    EXPECT_EQ(text::showPath("ゲーム\x07", shown, 12), 9u);
    EXPECT_STREQ(shown, "ゲーム");
    EXPECT_EQ(text::showPath("ab\x07", shown, 6), 2u);
    EXPECT_STREQ(shown, "ab");
    EXPECT_EQ(text::showPath("x", shown, 1), 0u);
    EXPECT_STREQ(shown, "");
}

}  // namespace
