// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A small strict XML reader for what the catalogues use, one event at a
// time over a document held in memory, which it never changes.
//
// It reads elements and their attributes (in either quote), character data
// with the five predefined entities and numeric character references,
// CDATA sections, comments (their text is an event: software lists keep
// entries in them) and processing instructions (skipped). An XML
// declaration must be at the start and name UTF-8 or none. A DOCTYPE is
// skipped whole, its internal subset too, in one pass: the entities it
// declares are never expanded, and a reference to one is a bad entity, so a
// document costs the same time with any declarations as without.
//
// Everything else that is not well-formed XML stops the reader at its first
// fault, with the reason and its byte offset: a missing or mismatched end
// tag, an attribute given twice or not in quotes, "<" in a value, a bad
// reference, "--" in a comment, "]]>" in text, text or a second element
// outside the root. The document's bytes must have passed checkText (UTF-8,
// characters XML allows). Limits: 64 levels of elements, 32 attributes to an
// element, 65536 bytes to a name, a value, a run of text or a comment as
// written.
//
// The reader hands out runs of the document's bytes as written (Piece);
// decodeXml gives their value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Failure.h"

namespace catalog {

// A run of a document's bytes as written.
struct Piece {
    std::size_t offset = 0;
    std::size_t length = 0;
    // Decoding changes it: it holds a reference, or a character that XML
    // folds (a carriage return; in a value, a tab or a line feed too).
    bool changes = false;
};

// Where a run of bytes stands, which says how it decodes.
enum class XmlText : std::uint8_t {
    kAttribute,  // references replaced; tab, line feed and carriage return as a space
    kContent,    // references replaced; CR LF and a lone CR as a line feed
    kCdata,      // CR LF and a lone CR as a line feed, nothing else
    kVerbatim,   // as it is: a comment's text, the text format's strings
};

// Writes the value of `length` bytes, which the reader took as `kind`, to
// `out` (room for `length` bytes: a value is never longer than its text)
// and returns its length. Every reference in the bytes must be one that the
// reader accepted.
std::size_t decodeXml(const char* raw, std::size_t length, XmlText kind, char* out);

// True when the reference that starts at raw[0] ("&") is one of the five
// entities or a character reference to a character XML allows, and ends
// within `length` bytes; `referenceLength` is then its length.
bool checkReference(const char* raw, std::size_t length, std::size_t& referenceLength);

class XmlReader {
  public:
    static constexpr int kMaxAttributes = 32;

    enum class Event : std::uint8_t {
        kStartElement,  // name(), the attributes; an empty element's end follows at once
        kEndElement,    // name()
        kText,          // text(), inside the root element: character data or a CDATA section
        kComment,       // text(), anywhere
        kEndOfDocument,
        kFailed,  // failure(); every later call fails too
    };

    struct Attribute {
        Piece name;
        Piece value;  // between the quotes
    };

    XmlReader(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    Event next();

    // The element started or ended.
    const Piece& name() const { return name_; }
    // The depth of the element started or ended (the root's is 1); of text
    // and comments, the number of elements they lie in.
    int depth() const { return eventDepth_; }
    std::size_t attributeCount() const { return attributeCount_; }
    const Attribute& attribute(std::size_t index) const { return attributes_[index]; }
    // The attribute named `name` of the element started; null without one.
    const Attribute* find(const char* name) const;
    const Piece& text() const { return text_; }
    bool isCdata() const { return cdata_; }
    // Where the event starts: the "<" of its markup, or its text's first byte.
    std::size_t offset() const { return offset_; }
    const Failure& failure() const { return failure_; }

    // True when the piece's bytes are `literal` (no decoding: names never need any).
    bool is(const Piece& piece, const char* literal) const;

  private:
    struct Open {
        Piece name;
        std::size_t offset;  // of its start tag
    };

    Event fail(Reason reason, std::size_t offset);
    Event failWith(Reason reason, std::size_t offset, const Piece& argument);
    Event failExpected(const char* what, std::size_t offset);
    // A name or value longer than kMaxLength, from `offset`.
    Event failTooLong(std::size_t offset);
    // A name starting at `at`: false (with nothing failed) when none starts there.
    bool scanName(std::size_t& at, Piece& name);
    Event startTag();
    Event endTag();
    Event block(std::size_t start, std::size_t textStart, std::size_t end, bool changes,
                Event kind);
    Event comment();
    Event cdataSection();
    // Markup that gives no event; false when it failed.
    bool processingInstruction();
    bool declaration(std::size_t nameEnd);
    bool doctype();
    // Character data up to the next "<"; false when it failed. Outside the
    // root only white space is allowed, and it gives no event.
    bool characterData(bool& event);
    bool skipSpace(std::size_t& at) const;
    bool startsWith(std::size_t at, const char* literal) const;
    // The bad reference at `at`, as the message shows it.
    Piece referenceText(std::size_t at) const;

    const char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    Open stack_[kMaxDepth];
    int depth_ = 0;
    bool started_ = false;
    bool pendingEnd_ = false;
    bool rootSeen_ = false;
    bool rootClosed_ = false;
    bool doctypeSeen_ = false;
    bool failed_ = false;
    Attribute attributes_[kMaxAttributes];
    std::size_t attributeCount_ = 0;
    Piece name_;
    Piece text_;
    bool cdata_ = false;
    std::size_t offset_ = 0;
    int eventDepth_ = 0;
    Failure failure_;
};

}  // namespace catalog
