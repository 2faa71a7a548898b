// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "TextTokenizer.h"

#include "Text.h"

namespace catalog {

namespace {

// Cuts the text into tokens on demand, one for each call of next(). White space is skipped,
// `offset_` marks the token's start and `at_` moves past it; `piece_` changes only for a string or
// a word. After a fault, next() keeps giving kFailed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// Starts after a byte-order mark, which would otherwise join the first word.
TextTokenizer::TextTokenizer(const char* bytes, std::size_t size)
    : bytes_(bytes), size_(size), at_(byteOrderMarkLength(bytes, size)) {}

TextTokenizer::Token TextTokenizer::fail(Reason reason, std::size_t offset) {
    failed_ = true;
    failure_ = Failure();
    failure_.reason = reason;
    failure_.offset = offset;
    if (reason == Reason::kTooLong) failure_.number = static_cast<std::int64_t>(kMaxLength);
    return Token::kFailed;
}

TextTokenizer::Token TextTokenizer::next() {
    if (failed_) return Token::kFailed;
    while (at_ < size_ && isSpace(bytes_[at_])) ++at_;
    offset_ = at_;
    if (at_ >= size_) return Token::kEnd;
    const char c = bytes_[at_];
    if (c == '(' || c == ')') {
        ++at_;
        return c == '(' ? Token::kOpen : Token::kClose;
    }
    if (c == '"') {
        std::size_t end = at_ + 1;
        // Stopping at a line end keeps a missing quote from swallowing the lines after it.
        while (end < size_ && bytes_[end] != '"' && bytes_[end] != '\n' && bytes_[end] != '\r') {
            ++end;
        }
        if (end >= size_ || bytes_[end] != '"') return fail(Reason::kUnclosedString, at_);
        if (end - at_ - 1 > kMaxLength) return fail(Reason::kTooLong, at_ + 1);
        piece_ = {at_ + 1, end - at_ - 1, false};
        at_ = end + 1;
        return Token::kString;
    }
    std::size_t end = at_;
    // Brackets and quotes end a word without white space: `name"x"` gives a word, then a string.
    while (end < size_ && !isSpace(bytes_[end]) && bytes_[end] != '(' && bytes_[end] != ')' &&
           bytes_[end] != '"') {
        ++end;
    }
    if (end - at_ > kMaxLength) return fail(Reason::kTooLong, at_);
    piece_ = {at_, end - at_, false};
    at_ = end;
    return Token::kWord;
}

}  // namespace catalog
