// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Phrases.h"

#include <cstdlib>

#include "text/Names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace d88list {

// The enumeration Say, this table and kPhraseNames all expand the same Phrases.inc, so a phrase
// added there reaches all three at the same position.
const PhraseText kPhrases[static_cast<std::size_t>(Say::kCount)] = {
#define QUORBEL_PHRASE(id, en, ja) {en, ja},
#include "Phrases.inc"
#undef QUORBEL_PHRASE
};

// The index binds before the address: #id makes the string "kStopNoSector", and the pointer starts
// at its second character. Each id therefore needs a prefix of exactly one letter.
const char* const kPhraseNames[static_cast<std::size_t>(Say::kCount)] = {
#define QUORBEL_PHRASE(id, en, ja) &#id[1],
#include "Phrases.inc"
#undef QUORBEL_PHRASE
};

namespace {

Language current = Language::kEnglish;

}  // namespace

// number_ has three uses: the value of a number, the byte of kHex2 and the length in bytes of
// kUtf8.
void Arg::put(Output& out) const {
    switch (kind_) {
        case Kind::kNumber:
            out.putNumber(number_);
            break;
        case Kind::kText:
            out.put(text_ != nullptr ? text_ : "");
            break;
        case Kind::kHex2:
            out.putHex2(static_cast<unsigned>(number_));
            break;
        case Kind::kUtf8:
            text::putUtf8Text(out.textSink(), text_, static_cast<std::size_t>(number_),
                              text::Escapes::kText);
            break;
    }
}

Language language() {
    return current;
}

void setLanguage(Language language) {
    current = language;
}

const char* phraseText(Say id, Language language) {
    const PhraseText& text = kPhrases[static_cast<std::size_t>(id)];
    return language == Language::kJapanese ? text.ja : text.en;
}

// `plain` is the start of the text not yet put. With "{2} of {1}" and the arguments 3 and 7, this
// puts "7 of 3".
void say(Output& out, Say id, std::initializer_list<Arg> args) {
    const char* text = phraseText(id, current);
    const char* plain = text;
    for (const char* at = text; *at != '\0'; ++at) {
        // The tests run left to right and stop at the terminating zero, so nothing behind it is
        // read. A brace of any other form stays ordinary text.
        if (at[0] != '{' || at[1] < '1' || at[1] > '9' || at[2] != '}') continue;
        out.put(plain, static_cast<std::size_t>(at - plain));
        const std::size_t k = static_cast<std::size_t>(at[1] - '1');
        // A number without an argument puts nothing.
        if (k < args.size()) args.begin()[k].put(out);
        // Stops on the closing brace; the loop's own step then passes it.
        at += 2;
        plain = at + 1;
    }
    out.put(plain);
}

Language languageOfEnvironment() {
#ifdef _WIN32
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                      : Language::kEnglish;
#else
    // The first variable with a value decides, even against Japanese: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        return value[0] == 'j' && value[1] == 'a' ? Language::kJapanese : Language::kEnglish;
    }
    return Language::kEnglish;
#endif
}

}  // namespace d88list
