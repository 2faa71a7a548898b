// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The phrase table: both languages for every phrase, with the same arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
