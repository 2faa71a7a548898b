// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The phrase table: both languages for every phrase, with the same arguments;
// a catalogue's reasons said in the catalogue library's words.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "catalog/CatalogError.h"
#include "d88list/Messages.h"
#include "d88list/Phrases.h"

namespace {

using d88list::kPhrases;
using d88list::Say;

// The argument numbers ({1} to {9}) that a format string uses.
std::set<char> argumentsOf(const char* text) {
    std::set<char> used;
    for (const char* at = text; *at != '\0'; ++at) {
        if (at[0] == '{' && at[1] >= '1' && at[1] <= '9' && at[2] == '}') used.insert(at[1]);
    }
    return used;
}

TEST(D88ListPhrasesTest, EveryPhraseHasBothLanguagesWithTheSameArguments) {
    const std::size_t count = static_cast<std::size_t>(Say::kCount);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const d88list::PhraseText& row = kPhrases[i];
        ASSERT_NE(row.en, nullptr);
        ASSERT_NE(row.ja, nullptr);
        // Only a sentence's end is empty in English: English leaves out the full stop.
        if (i != static_cast<std::size_t>(Say::kSentenceEnd)) {
            EXPECT_STRNE(row.en, "");
        }
        // Only the gap after a list's comma is empty in Japanese: "、" needs no space.
        if (i != static_cast<std::size_t>(Say::kJoinGap)) {
            EXPECT_STRNE(row.ja, "");
        }
        EXPECT_EQ(argumentsOf(row.en), argumentsOf(row.ja)) << row.en;
        // A Japanese phrase is not the English one left untranslated, but
        // for the names that the Japanese man pages use as they are.
        if (std::string(row.en).find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
            i != static_cast<std::size_t>(Say::kWarnFm) &&
            i != static_cast<std::size_t>(Say::kHashDataSha1)) {
            EXPECT_STRNE(row.en, row.ja);
        }
    }
}

void append(void* context, const char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

std::string said(const catalog::CatalogError& error, d88list::Language language) {
    std::string text;
    d88list::Output out(append, &text);
    d88list::setLanguage(language);
    d88list::putCatalogueError(out, error);
    out.flush();
    d88list::setLanguage(d88list::Language::kEnglish);
    return text;
}

// d88list says every reason a catalogue fails for in the words of the
// catalogue library's own messages, and in Japanese too.
TEST(D88ListPhrasesTest, EveryCatalogueReasonIsSaidInBothLanguages) {
    using catalog::Reason;
    for (int r = 0; r <= static_cast<int>(Reason::kUnexpectedClose); ++r) {
        SCOPED_TRACE(r);
        catalog::CatalogError error;
        error.file = "pc88.xml";
        error.reason = static_cast<Reason>(r);
        const bool ofTheFile = r <= static_cast<int>(Reason::kTooManyEntries);
        error.line = ofTheFile ? 0 : 1204;
        error.column = ofTheFile ? 0 : 17;
        error.number = r <= static_cast<int>(Reason::kCannotRead) ? ENOENT : 0x1F;
        // What a reason names from the file is escaped; what kExpected
        // names is the reader's literal, quotes and all.
        std::strcpy(error.argument, error.reason == Reason::kExpected ? "\">\"" : "rom");
        char words[256];
        catalog::formatError(error, words, sizeof words);
        EXPECT_EQ(said(error, d88list::Language::kEnglish),
                  "d88list: " + std::string(words) + "\n");
        const std::string japanese = said(error, d88list::Language::kJapanese);
        const std::string place = ofTheFile ? "pc88.xml: " : "pc88.xml:1204:17: ";
        EXPECT_EQ(japanese.rfind("d88list: カタログ " + place, 0), 0u) << japanese;
        EXPECT_EQ(japanese.find('{'), std::string::npos) << japanese;
        EXPECT_NE(japanese, said(error, d88list::Language::kEnglish));
    }
    // A name from the catalogue cannot end the line or turn the text round.
    catalog::CatalogError error;
    error.file = "c.xml";
    error.line = 1;
    error.column = 2;
    error.reason = Reason::kUnclosedElement;
    std::strcpy(error.argument, "a\xE2\x80\xAE\"b");
    EXPECT_EQ(said(error, d88list::Language::kEnglish),
              "d88list: catalogue c.xml:1:2: unclosed element \"a\\xE2\\x80\\xAE\\\"b\"\n");
}

}  // namespace
