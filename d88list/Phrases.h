// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The phrase table: every word of the facts that a person reads, in English
// and in Japanese. A phrase is a format string whose arguments are numbered,
// {1} to {9}, so that each language puts them in its own order. The table
// is fixed storage; saying a phrase allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Output.h"

namespace d88list {

enum class Language : std::uint8_t { kEnglish, kJapanese };

// The ids of the phrases, in the table's order.
enum class Say : std::uint16_t {
#define QUORBEL_PHRASE(id, en, ja) id,
#include "Phrases.inc"
#undef QUORBEL_PHRASE
    kCount
};

struct PhraseText {
    const char* en;
    const char* ja;
};

// The whole table, kCount rows, for the tests and the page's check.
extern const PhraseText kPhrases[static_cast<std::size_t>(Say::kCount)];

// The ids' names without their "k" ("StopNoSector"), for the page's script,
// which asks the table for its phrases by name.
extern const char* const kPhraseNames[static_cast<std::size_t>(Say::kCount)];

// One argument of a phrase: a number, a text, or a byte in two hex digits.
class Arg {
  public:
    Arg(std::int64_t number) : kind_(Kind::kNumber), number_(number) {}
    Arg(std::int32_t number) : kind_(Kind::kNumber), number_(number) {}
    Arg(const char* text) : kind_(Kind::kText), text_(text) {}
    static Arg hex2(unsigned value) {
        Arg arg(static_cast<std::int64_t>(value & 0xFF));
        arg.kind_ = Kind::kHex2;
        return arg;
    }
    // `length` bytes of UTF-8 from outside (a catalogue's name), escaped as
    // the text shows names.
    static Arg utf8(const char* text, std::size_t length) {
        Arg arg(text);
        arg.kind_ = Kind::kUtf8;
        arg.number_ = static_cast<std::int64_t>(length);
        return arg;
    }
    void put(Output& out) const;

  private:
    enum class Kind : std::uint8_t { kNumber, kText, kHex2, kUtf8 } kind_;
    std::int64_t number_ = 0;
    const char* text_ = nullptr;
};

// The language that phrases are said in; English until the driver sets it.
Language language();
void setLanguage(Language language);

// The format string of `id` in `language`.
const char* phraseText(Say id, Language language);

// Puts `id` in the current language, each {k} replaced by argument k.
void say(Output& out, Say id, std::initializer_list<Arg> args = {});

// The language that the environment asks for: Japanese when the first
// non-empty of LC_ALL, LC_MESSAGES and LANG starts with "ja" (on Windows,
// when the user's UI language is Japanese), else English.
Language languageOfEnvironment();

}  // namespace d88list
