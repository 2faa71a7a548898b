// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Why a catalogue did not load, and where: the file, the line and the column
// of the first fault, a reason code and the reason's argument. The reader
// stops at the first fault it meets; the set it loads into is then left as
// it was before. formatError words an error for a message:
//
//     catalogue pc88.xml:1204:17: unclosed element "rom"
//
// The tool puts its own name in front ("d88list: ").
#pragma once

#include <cstddef>
#include <cstdint>

namespace catalog {

// Each reason's words come from one table in CatalogError.cpp. The comment
// of each names its argument, where it has one.
enum class Reason : std::uint8_t {
    // The file, before any of its text: no line and column.
    kCannotOpen,    // number: the errno value, or d88::SystemFile::kNotAFile
    kCannotRead,    // number: the errno value
    kFileTooLarge,  // number: the largest size taken
    kOutOfMemory,
    kTooManyEntries,  // number: the set's cap; at the entry that would pass it
    // The text, in every format.
    kBadUtf8,
    kBadCharacter,  // number: the code point, which XML does not allow in a document
    kUnknownFormat,
    kTooLong,   // number: the limit in bytes of a name or a value
    kTooDeep,   // number: the limit of nesting
    kExpected,  // text: what was expected, e.g. "\">\"" (a fixed literal)
    kBadHash,   // text: the field (crc, md5, sha1); number: the hex digits it needs
    kBadSize,   // text: the field
    // XML.
    kUnknownRootElement,  // text: its name
    kBadDeclaration,
    kMisplacedDeclaration,
    kUnsupportedEncoding,  // text: the encoding that the declaration names
    kUnclosedElement,      // text: its name; at its start tag
    kUnexpectedEndTag,     // text: its name
    kBadEntity,            // text: the reference as written
    kBadAttributeQuote,    // text: the attribute's name
    kUnclosedAttribute,    // text: the attribute's name; at its value
    kLessThanInAttribute,  // text: the attribute's name
    kDuplicateAttribute,   // text: the attribute's name
    kTooManyAttributes,    // number: the limit
    kUnclosedComment,
    kDoubleHyphenInComment,
    kUnclosedCdata,
    kMisplacedCdata,
    kCdataEndInText,
    kUnclosedProcessingInstruction,
    kUnclosedDoctype,
    kMisplacedDoctype,
    kTextOutsideRoot,
    kSecondRootElement,
    kNoRootElement,
    // The text format.
    kUnclosedString,
    kUnclosedBlock,    // text: the block's name; at the name
    kUnexpectedClose,  // a ")" that closes no block
};

struct CatalogError {
    // The name the catalogue was loaded by: the caller's own text, which it
    // keeps as long as it keeps the error.
    const char* file = nullptr;
    // 1-based; 0 for the reasons that concern the file, not its text. The
    // column counts characters (UTF-8 sequences), from 1; the byte-order
    // mark is none.
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    Reason reason = Reason::kCannotOpen;
    std::int64_t number = 0;
    // The reason's text argument, a copy (the catalogue's bytes are gone by
    // the time the error is read): valid UTF-8, cut at a character's end and
    // marked "…" beyond kArgumentSize - 4 bytes; empty where the reason has
    // none.
    static constexpr std::size_t kArgumentSize = 68;
    char argument[kArgumentSize] = {};
};

// Writes the reason's words, e.g. `unclosed element "rom"`, to `out` (`size`
// bytes, always terminated when size > 0) as snprintf does, and returns the
// length of the whole text.
std::size_t formatReason(const CatalogError& error, char* out, std::size_t size);
// The same, with the place in front: `catalogue FILE:LINE:COLUMN: REASON`,
// or `catalogue FILE: REASON` for a reason without a line.
std::size_t formatError(const CatalogError& error, char* out, std::size_t size);

}  // namespace catalog
