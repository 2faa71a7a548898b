// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The older text format: blocks of fields, `NAME ( KEY VALUE … )`, where a
// value is a word, a string or a block of its own. The header is the
// clrmamepro block; each game, machine or resource block is an entry, and
// each rom block in it a rom.
#include "Loading.h"
#include "TextTokenizer.h"

namespace catalog {

namespace {

using Token = TextTokenizer::Token;

// Reads the block format into `load_` from a single token stream that all the methods share.
// read() takes the top-level blocks and hands the header and entries to block() and the rest to
// skip(); block() in turn passes plain values to field() and an entry's rom blocks to rom(), which
// adds the entries. Each of block(), rom() and skip() starts just after a "(" and, on success, has
// consumed the matching ")", so its caller can go on with the next token. A false return means
// that the fault is already in `load_` and reading must stop.
class TextCatalogueReader {
  public:
    explicit TextCatalogueReader(Loading& load) : load_(load), tokens_(load.bytes, load.size) {}

    bool read();

  private:
    enum class Kind : std::uint8_t { kHeader, kEntry, kOther };

    // Looks straight into the catalogue's bytes, without decoding or copying.
    std::string_view viewOf(const Piece& piece) const {
        return std::string_view(load_.bytes + piece.offset, piece.length);
    }
    // Only for use after next() has given kFailed: it copies the tokenizer's fault into the load.
    bool failed() { return load_.failWith(tokens_.failure()); }
    // The fields of a block whose "(" has just been read, up to its ")".
    bool block(Kind kind, const Piece& name, std::size_t nameOffset);
    bool rom(std::size_t nameOffset);
    // Passes over a block whose "(" has just been read, at `depth`.
    bool skip(const Piece& name, std::size_t nameOffset, int depth);
    bool field(Kind kind, std::string_view key, const Piece& value);

    Loading& load_;
    TextTokenizer tokens_;
    // Index of the first entry added by the open block; those from here to the end of the array
    // are the block's own.
    std::size_t entryFirst_ = 0;
    TextSpan entryName_, cloneOf_, description_;
};

// The end of the text is accepted only here, between blocks, so a text with no blocks at all reads
// as a success.
bool TextCatalogueReader::read() {
    for (;;) {
        const Token token = tokens_.next();
        if (token == Token::kEnd) return true;
        if (token == Token::kFailed) return failed();
        if (token == Token::kClose) return load_.fail(Reason::kUnexpectedClose, tokens_.offset());
        if (token != Token::kWord) return load_.failExpected("a block name", tokens_.offset());
        // Name and offset are copied now because the next call to next() moves the tokenizer on;
        // faults inside the block are told at this name.
        const Piece name = tokens_.piece();
        const std::size_t nameOffset = tokens_.offset();
        const Token open = tokens_.next();
        if (open == Token::kFailed) return failed();
        if (open != Token::kOpen) {
            return load_.failExpected("\"(\"", tokens_.offset());
        }
        const std::string_view word = viewOf(name);
        const Kind kind = word == "clrmamepro" ? Kind::kHeader
                          : word == "game" || word == "machine" || word == "resource"
                              ? Kind::kEntry
                              : Kind::kOther;
        if (!(kind == Kind::kOther ? skip(name, nameOffset, 1) : block(kind, name, nameOffset))) {
            return false;
        }
    }
}

bool TextCatalogueReader::block(Kind kind, const Piece& name, std::size_t nameOffset) {
    if (kind == Kind::kEntry) {
        entryFirst_ = load_.entries.size();
        // Cleared for each entry, or a game without a cloneof would take over the one of the game
        // before it.
        entryName_ = cloneOf_ = description_ = TextSpan();
    }
    for (;;) {
        Token token = tokens_.next();
        if (token == Token::kFailed) return failed();
        // Told at the block's name, not at the end of the text, to show which block lacks its ")".
        if (token == Token::kEnd) return load_.failWith(Reason::kUnclosedBlock, nameOffset, name);
        if (token == Token::kClose) break;
        if (token != Token::kWord) {
            return load_.failExpected("a field name", tokens_.offset());
        }
        const Piece key = tokens_.piece();
        const std::size_t keyOffset = tokens_.offset();
        token = tokens_.next();
        if (token == Token::kFailed) return failed();
        if (token == Token::kOpen) {
            // A rom block counts only inside an entry; in the header it is skipped like any other.
            // The depth is 2 because the enclosing top-level block is 1.
            const bool ok = kind == Kind::kEntry && viewOf(key) == "rom" ? rom(keyOffset)
                                                                         : skip(key, keyOffset, 2);
            if (!ok) return false;
            continue;
        }
        if (token != Token::kString && token != Token::kWord) {
            return load_.failExpected("a value", tokens_.offset());
        }
        if (!field(kind, viewOf(key), tokens_.piece())) return false;
    }
    if (kind == Kind::kEntry) {
        // The description may come after the roms.
        for (std::size_t k = entryFirst_; k < load_.entries.size(); ++k) {
            load_.entries[k].description = description_;
        }
    }
    return true;
}

// Picks where a value goes by block kind and key. A key with no target is passed over and still
// counts as success.
bool TextCatalogueReader::field(Kind kind, std::string_view key, const Piece& value) {
    TextSpan* target = nullptr;
    if (kind == Kind::kHeader) {
        if (key == "name") target = &load_.name;
        if (key == "description") target = &load_.description;
    } else if (kind == Kind::kEntry) {
        if (key == "name") target = &entryName_;
        if (key == "description") target = &description_;
        if (key == "cloneof") target = &cloneOf_;
    }
    return target == nullptr || load_.keep(value, XmlText::kVerbatim, *target);
}

bool TextCatalogueReader::rom(std::size_t nameOffset) {
    Rom rom{blankEntry(), false};
    for (;;) {
        Token token = tokens_.next();
        if (token == Token::kFailed) return failed();
        if (token == Token::kEnd) {
            // The piece is rebuilt from the offset: 3 is the length of "rom", the only name that
            // leads here.
            return load_.failWith(Reason::kUnclosedBlock, nameOffset, {nameOffset, 3, false});
        }
        if (token == Token::kClose) break;
        if (token != Token::kWord) {
            return load_.failExpected("a field name", tokens_.offset());
        }
        const Piece key = tokens_.piece();
        const std::size_t keyOffset = tokens_.offset();
        token = tokens_.next();
        if (token == Token::kFailed) return failed();
        if (token == Token::kOpen) {
            // Depth 3: the entry is 1 and the rom 2.
            if (!skip(key, keyOffset, 3)) return false;
            continue;
        }
        if (token != Token::kString && token != Token::kWord) {
            return load_.failExpected("a value", tokens_.offset());
        }
        if (!takeRomField(load_, rom, viewOf(key), tokens_.piece(), XmlText::kVerbatim)) {
            return false;
        }
    }
    // Without a CRC-32 no entry is made, but that is no fault and reading goes on.
    if (!rom.hasCrc32) return true;
    Entry& entry = rom.entry;
    entry.entry = entryName_;
    entry.cloneOf = cloneOf_;
    // Only the description read so far; block() sets it again once the whole entry has been read.
    entry.description = description_;
    return load_.add(entry, nameOffset);
}

bool TextCatalogueReader::skip(const Piece& name, std::size_t nameOffset, int depth) {
    if (depth > kMaxDepth) return load_.fail(Reason::kTooDeep, nameOffset, kMaxDepth);
    // Counts the "(" not yet closed, the block's own included. Counting instead of recursing means
    // that nesting uses no stack, and brackets inside quotes don't disturb the count, since they
    // come as part of a string token.
    int open = 1;
    while (open > 0) {
        const Token token = tokens_.next();
        if (token == Token::kFailed) return failed();
        if (token == Token::kEnd) return load_.failWith(Reason::kUnclosedBlock, nameOffset, name);
        if (token == Token::kOpen) {
            // The new block would lie at `depth + open`: directly inside a block skipped at depth
            // 2, that is 2 + 1 = 3.
            if (depth + open > kMaxDepth) {
                return load_.fail(Reason::kTooDeep, tokens_.offset(), kMaxDepth);
            }
            ++open;
        } else if (token == Token::kClose) {
            --open;
        }
    }
    return true;
}

}  // namespace

bool readTextCatalogue(Loading& load) {
    // Set before reading, so the format is known even when the reading fails.
    load.format = Format::kClrmamepro;
    TextCatalogueReader reader(load);
    return reader.read();
}

}  // namespace catalog
