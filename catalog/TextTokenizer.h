// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The tokens of the older text format of catalogues:
//
//     clrmamepro ( name "PC-8801" version 2026 )
//     game ( name "Title" rom ( name "Title (Disk A).d88" size 348848 crc 8B578336 ) )
//
// A token is "(", ")", a string in double quotes (no escapes, and no line
// end inside), or a word: a run of anything else but white space. The
// tokenizer fails at its first fault, with the reason and its byte offset.
// The bytes must have passed checkText. Limit: 65536 bytes to a string or a
// word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Failure.h"
#include "XmlReader.h"

namespace catalog {

class TextTokenizer {
  public:
    enum class Token : std::uint8_t { kOpen, kClose, kString, kWord, kEnd, kFailed };

    TextTokenizer(const char* bytes, std::size_t size);

    Token next();
    // The word, or the string between its quotes.
    const Piece& piece() const { return piece_; }
    // Where the token starts.
    std::size_t offset() const { return offset_; }
    const Failure& failure() const { return failure_; }

  private:
    Token fail(Reason reason, std::size_t offset);

    const char* bytes_;
    std::size_t size_;
    std::size_t at_;
    Piece piece_;
    std::size_t offset_ = 0;
    bool failed_ = false;
    Failure failure_;
};

}  // namespace catalog
