// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "XmlReader.h"

#include <cstring>

#include "Text.h"

namespace catalog {

namespace {

// Turns a document held in memory into a series of events. next() looks at the byte where the last
// event stopped and hands over to one scanner for each kind of markup. Each scanner works on a
// local position and moves at_ on only once its construct is accepted; fail() makes the failure
// lasting. The open elements' names lie on a stack against which end tags are checked. Scanners
// record only offsets, lengths and whether decoding would change the bytes; decodeXml later does
// the replacing, relying on references that checkReference accepted during the scan.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names as the catalogues write them: ASCII letters, "_" and ":" first, then
// digits, "-" and "." too; any byte of a multi-byte character counts as a
// letter, which is all that the tests of a name need here.
bool isNameStart(char c) {
    // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the last
    // test.
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}
bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Takes both cases, so "b" and "B" give 11. The -1 for anything else lets the caller tell a bad
// digit from the digit 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `length` is that of the name alone, without "&" and ";", and must match the string:
// referenceValue compares just that many bytes and expects the ";" right after them.
struct Entity {
    const char* name;
    std::size_t length;
    char value;
};
constexpr Entity kEntities[] = {
    {"lt", 2, '<'}, {"gt", 2, '>'}, {"amp", 3, '&'}, {"apos", 4, '\''}, {"quot", 4, '"'},
};

// The character a reference stands for, or 0x110000 for none. `raw` starts
// with "&" and holds the reference whole, which the reader has checked.
std::uint32_t referenceValue(const char* raw, std::size_t length, std::size_t& used) {
    // `at` skips "&#" or "&#x". For "&#x41;" it starts at 3, two digits make 65, the ";" is met at
    // 5 and `used` becomes 6.
    std::size_t at = 1;
    if (length > 1 && raw[1] == '#') {
        // Only a small "x" marks hexadecimal. In "&#X41;" the "X" is taken as a decimal digit and
        // turned down.
        const bool hex = length > 2 && raw[2] == 'x';
        at = hex ? 3 : 2;
        // The largest value that is still multiplied is 0x10FFFF, giving at most 17825791, so 32
        // bits are enough for any number of digits. The digits after that are still tested, and
        // the loop still looks for the ";".
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (; at < length && raw[at] != ';'; ++at, ++digits) {
            const int digit =
                hex ? hexValue(raw[at]) : (raw[at] >= '0' && raw[at] <= '9' ? raw[at] - '0' : -1);
            if (digit < 0) return 0x110000;
            // Past U+10FFFF it is no character: stop counting there.
            if (value <= 0x10FFFF)
                value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
        }
        // Either the bytes ran out before a ";", or there was nothing between the prefix and the
        // ";", as in "&#;". `used` is left as it was on every failure.
        if (at == length || digits == 0) return 0x110000;
        used = at + 1;
        return value;
    }
    for (const Entity& entity : kEntities) {
        // The 2 is for "&" and ";": "&lt;" needs 4 bytes. Testing the length first keeps both the
        // comparison and the look at the ";" inside the bytes given. Names match by case, so
        // "&LT;" is none of them.
        if (length >= entity.length + 2 && std::memcmp(raw + 1, entity.name, entity.length) == 0 &&
            raw[entity.length + 1] == ';') {
            used = entity.length + 2;
            return static_cast<unsigned char>(entity.value);
        }
    }
    return 0x110000;
}

}  // namespace

bool checkReference(const char* raw, std::size_t length, std::size_t& referenceLength) {
    std::size_t used = 0;
    const std::uint32_t value = referenceValue(raw, length, used);
    // The range test comes first and catches the 0x110000 that stands for no reference. A
    // well-formed number such as "&#0;" gets past it and is left to isXmlCharacter.
    if (value > 0x10FFFF || !isXmlCharacter(value)) return false;
    referenceLength = used;
    return true;
}

std::size_t decodeXml(const char* raw, std::size_t length, XmlText kind, char* out) {
    // `written` never overtakes `at`, as each step writes no more bytes than it reads: "&#65;"
    // takes five and gives one. That is why room for `length` bytes is enough.
    std::size_t written = 0;
    for (std::size_t at = 0; at < length;) {
        const char c = raw[at];
        if (c == '&' && (kind == XmlText::kAttribute || kind == XmlText::kContent)) {
            std::size_t used = 1;
            const std::uint32_t value = referenceValue(raw + at, length - at, used);
            if (value > 0x10FFFF) {
                out[written++] = c;  // never for a checked reference
                ++at;
                continue;
            }
            // The referenced character goes straight to the output, past the folding below. In an
            // attribute "&#10;" therefore stays a line feed, while a line feed typed there becomes
            // a space.
            written += putUtf8(value, out + written);
            at += used;
            continue;
        }
        if (c == '\r' && kind != XmlText::kVerbatim) {
            // CR LF and a lone CR are one line feed.
            at += at + 1 < length && raw[at + 1] == '\n' ? 2 : 1;
            // In an attribute CR LF gives one space, not two, because the pair was already taken
            // as one step.
            out[written++] = kind == XmlText::kAttribute ? ' ' : '\n';
            continue;
        }
        if ((c == '\t' || c == '\n') && kind == XmlText::kAttribute) {
            out[written++] = ' ';
            ++at;
            continue;
        }
        out[written++] = c;
        ++at;
    }
    return written;
}

bool XmlReader::is(const Piece& piece, const char* literal) const {
    const std::size_t length = std::strlen(literal);
    // The lengths must agree before the bytes are compared, so a literal that is only the start of
    // the name does not match and the comparison stays inside the piece.
    return piece.length == length && std::memcmp(bytes_ + piece.offset, literal, length) == 0;
}

const XmlReader::Attribute* XmlReader::find(const char* name) const {
    // The first match is the only one, since startTag refuses a repeated name. The pointer leads
    // into attributes_, which the next start tag overwrites; end tags, text and comments leave the
    // array alone.
    for (std::size_t k = 0; k < attributeCount_; ++k) {
        if (is(attributes_[k].name, name)) return &attributes_[k];
    }
    return nullptr;
}

XmlReader::Event XmlReader::fail(Reason reason, std::size_t offset) {
    // Nothing clears this flag again, so next() repeats kFailed from here on and the first fault
    // stays the one reported.
    failed_ = true;
    failure_ = Failure();
    failure_.reason = reason;
    failure_.offset = offset;
    return Event::kFailed;
}

XmlReader::Event XmlReader::failWith(Reason reason, std::size_t offset, const Piece& argument) {
    // fail() resets the whole failure, so the details have to be filled in after it. The same
    // order holds in the other helpers that add a number or a literal.
    fail(reason, offset);
    failure_.argumentOffset = argument.offset;
    failure_.argumentLength = argument.length;
    return Event::kFailed;
}

XmlReader::Event XmlReader::failTooLong(std::size_t offset) {
    fail(Reason::kTooLong, offset);
    // The number given is the limit, not the length that was found.
    failure_.number = static_cast<std::int64_t>(kMaxLength);
    return Event::kFailed;
}

XmlReader::Event XmlReader::failExpected(const char* what, std::size_t offset) {
    fail(Reason::kExpected, offset);
    failure_.literal = what;
    return Event::kFailed;
}

Piece XmlReader::referenceText(std::size_t at) const {
    // Up to its ";", or to where no reference could go on, and never long.
    std::size_t end = at + 1;
    // At most 32 bytes, the "&" included. "&foo bar;" gives "&foo", as the space ends it, while
    // "&foo;" keeps its ";".
    while (end < size_ && end - at < 32) {
        const char c = bytes_[end];
        if (isSpace(c) || c == '<' || c == '&' || c == '"' || c == '\'' || c == '>') break;
        ++end;
        if (c == ';') break;
    }
    // Cut short, it still ends at a character's end.
    while (end < size_ && end > at + 1 &&
           (static_cast<unsigned char>(bytes_[end]) & 0xC0) == 0x80) {
        --end;
    }
    // Marked as unchanged, since these bytes are no valid reference and are to be shown as
    // written.
    return {at, end - at, false};
}

bool XmlReader::startsWith(std::size_t at, const char* literal) const {
    const std::size_t length = std::strlen(literal);
    // `at` must not lie past size_, or the unsigned subtraction would wrap round and let the
    // comparison read beyond the document.
    return size_ - at >= length && std::memcmp(bytes_ + at, literal, length) == 0;
}

bool XmlReader::skipSpace(std::size_t& at) const {
    const std::size_t from = at;
    while (at < size_ && isSpace(bytes_[at])) ++at;
    return at > from;
}

bool XmlReader::scanName(std::size_t& at, Piece& name) {
    // On false both `at` and `name` are untouched, so callers can report `at` as the place where a
    // name was expected.
    if (at >= size_ || !isNameStart(bytes_[at])) return false;
    const std::size_t start = at;
    while (at < size_ && isNameChar(bytes_[at])) ++at;
    name.offset = start;
    name.length = at - start;
    name.changes = false;
    return true;
}

XmlReader::Event XmlReader::next() {
    if (failed_) return Event::kFailed;
    if (!started_) {
        started_ = true;
        // The mark is skipped but still counted: offsets run from the first byte of the document,
        // not from the first one after the mark.
        at_ = byteOrderMarkLength(bytes_, size_);
    }
    // An element written as "<a/>" gives its end here, without reading further. This must come
    // before the end-of-input test: with "<a/>" as the last bytes, the element is still on the
    // stack and would be reported as unclosed. name_ and offset_ still hold the start tag's
    // values.
    if (pendingEnd_) {
        pendingEnd_ = false;
        eventDepth_ = depth_--;
        rootClosed_ = depth_ == 0;
        return Event::kEndElement;
    }
    for (;;) {
        if (at_ >= size_) {
            if (depth_ > 0) {
                // The innermost open element is blamed, at its start tag, rather than the end of
                // the document.
                const Open& open = stack_[depth_ - 1];
                return failWith(Reason::kUnclosedElement, open.offset, open.name);
            }
            if (!rootSeen_) return fail(Reason::kNoRootElement, at_);
            // at_ stays at the end, so further calls give the same event again.
            return Event::kEndOfDocument;
        }
        offset_ = at_;
        eventDepth_ = depth_;
        if (bytes_[at_] != '<') {
            // White space outside the root is accepted but gives no event, so the loop goes on to
            // the markup after it.
            bool event = false;
            if (!characterData(event)) return Event::kFailed;
            if (event) return Event::kText;
            continue;
        }
        if (startsWith(at_, "</")) return endTag();
        if (startsWith(at_, "<!--")) return comment();
        if (startsWith(at_, "<![CDATA[")) return cdataSection();
        if (startsWith(at_, "<!DOCTYPE")) {
            if (!doctype()) return Event::kFailed;
            continue;
        }
        // Only reached when the longer openings above did not match. Tested any earlier, this
        // would swallow comments, CDATA sections and the DOCTYPE.
        if (startsWith(at_, "<!")) {
            return failExpected("a comment, a CDATA section or a DOCTYPE", at_);
        }
        if (startsWith(at_, "<?")) {
            if (!processingInstruction()) return Event::kFailed;
            continue;
        }
        return startTag();
    }
}

XmlReader::Event XmlReader::startTag() {
    const std::size_t start = at_;
    std::size_t at = at_ + 1;
    Piece name;
    if (!scanName(at, name)) return failExpected("a name", at);
    if (name.length > kMaxLength) {
        return failTooLong(name.offset);
    }
    if (rootClosed_) return fail(Reason::kSecondRootElement, start);
    // stack_ has exactly kMaxDepth entries, so this test has to come before the push below.
    if (depth_ == kMaxDepth) {
        fail(Reason::kTooDeep, start);
        failure_.number = kMaxDepth;
        return Event::kFailed;
    }
    attributeCount_ = 0;
    for (;;) {
        // Remembered for the test further down: white space is needed before an attribute but not
        // before ">" or "/>", so "<a b='1'c='2'>" fails at the "c".
        const bool spaced = skipSpace(at);
        if (at >= size_) return failExpected("\">\"", at);
        const char c = bytes_[at];
        if (c == '>' || c == '/') {
            if (c == '/' && (at + 1 >= size_ || bytes_[at + 1] != '>')) {
                return failExpected("\">\"", at + 1);
            }
            at_ = at + (c == '/' ? 2 : 1);
            // An empty element is pushed like any other and popped by the next call, so callers
            // see the same start and end pair for "<a/>" as for "<a></a>".
            pendingEnd_ = c == '/';
            stack_[depth_++] = {name, start};
            rootSeen_ = true;
            name_ = name;
            offset_ = start;
            eventDepth_ = depth_;
            return Event::kStartElement;
        }
        if (!spaced) return failExpected("white space", at);
        Attribute attribute;
        if (!scanName(at, attribute.name)) return failExpected("a name", at);
        if (attribute.name.length > kMaxLength) {
            return failTooLong(attribute.name.offset);
        }
        skipSpace(at);
        if (at >= size_ || bytes_[at] != '=') return failExpected("\"=\"", at);
        ++at;
        skipSpace(at);
        if (at >= size_ || (bytes_[at] != '"' && bytes_[at] != '\'')) {
            return failWith(Reason::kBadAttributeQuote, at, attribute.name);
        }
        const char quote = bytes_[at];
        const std::size_t valueStart = at + 1;
        std::size_t end = valueStart;
        bool changes = false;
        for (;; ++end) {
            if (end >= size_) return failWith(Reason::kUnclosedAttribute, at, attribute.name);
            const char v = bytes_[end];
            if (v == quote) break;
            if (v == '<') return failWith(Reason::kLessThanInAttribute, end, attribute.name);
            if (v == '&') {
                // The reference is checked here, during the scan, because decodeXml has no way to
                // report a bad one.
                std::size_t used;
                if (!checkReference(bytes_ + end, size_ - end, used)) {
                    return failWith(Reason::kBadEntity, end, referenceText(end));
                }
                // Stops on the ";", as the loop's own step then moves past it.
                end += used - 1;
                changes = true;
            } else if (v == '\t' || v == '\n' || v == '\r') {
                changes = true;
            }
        }
        // The limit is on the bytes as written: "&amp;" counts as five although it decodes to one.
        if (end - valueStart > kMaxLength) {
            return failTooLong(valueStart);
        }
        attribute.value = {valueStart, end - valueStart, changes};
        at = end + 1;
        // Compares with every earlier attribute of the tag, which kMaxAttributes keeps to 32 at
        // most. As this runs before the count test, an attribute too many that also repeats a name
        // is reported as a duplicate.
        for (std::size_t k = 0; k < attributeCount_; ++k) {
            const Piece& other = attributes_[k].name;
            if (other.length == attribute.name.length &&
                std::memcmp(bytes_ + other.offset, bytes_ + attribute.name.offset, other.length) ==
                    0) {
                return failWith(Reason::kDuplicateAttribute, attribute.name.offset, attribute.name);
            }
        }
        if (attributeCount_ == kMaxAttributes) {
            fail(Reason::kTooManyAttributes, attribute.name.offset);
            failure_.number = kMaxAttributes;
            return Event::kFailed;
        }
        attributes_[attributeCount_++] = attribute;
    }
}

XmlReader::Event XmlReader::endTag() {
    const std::size_t start = at_;
    std::size_t at = at_ + 2;
    Piece name;
    if (!scanName(at, name)) return failExpected("a name", at);
    skipSpace(at);
    if (at >= size_ || bytes_[at] != '>') return failExpected("\">\"", at);
    if (depth_ == 0) {
        return failWith(Reason::kUnexpectedEndTag, start, name);
    }
    const Open& open = stack_[depth_ - 1];
    if (open.name.length != name.length ||
        std::memcmp(bytes_ + open.name.offset, bytes_ + name.offset, name.length) != 0) {
        // The fault is put on the element left open, not on the end tag: "<a><b></a>" reports "b"
        // at offset 3.
        return failWith(Reason::kUnclosedElement, open.offset, open.name);
    }
    at_ = at + 1;
    name_ = name;
    offset_ = start;
    // The event carries the depth the element had while open, the same as its start event. The
    // root therefore ends at depth 1, and the 0 left behind closes the document to further
    // elements.
    eventDepth_ = depth_--;
    rootClosed_ = depth_ == 0;
    return Event::kEndElement;
}

// A comment or a CDATA section from `start`, its text from `textStart` to
// `end`, where its three-byte close begins: the event `kind`, or a failure
// when the text is too long.
XmlReader::Event XmlReader::block(std::size_t start, std::size_t textStart, std::size_t end,
                                  bool changes, Event kind) {
    if (end - textStart > kMaxLength) return failTooLong(textStart);
    text_ = {textStart, end - textStart, changes};
    cdata_ = kind == Event::kText;
    // Both closes, the comment's and the CDATA section's, are three bytes, which is what lets them
    // share this step.
    at_ = end + 3;
    offset_ = start;
    eventDepth_ = depth_;
    return kind;
}

XmlReader::Event XmlReader::comment() {
    const std::size_t start = at_;
    const std::size_t textStart = at_ + 4;
    for (std::size_t at = textStart; at + 1 < size_; ++at) {
        if (bytes_[at] != '-' || bytes_[at + 1] != '-') continue;
        // "--" may only be part of the close, so a text that ends in a hyphen fails too: in "<!--
        // a--->" the first of the three hyphens is reported. "<!---->" passes, with an empty text.
        if (at + 2 >= size_ || bytes_[at + 2] != '>') {
            return fail(Reason::kDoubleHyphenInComment, at);
        }
        return block(start, textStart, at, false, Event::kComment);
    }
    return fail(Reason::kUnclosedComment, start);
}

XmlReader::Event XmlReader::cdataSection() {
    const std::size_t start = at_;
    if (depth_ == 0) return fail(Reason::kMisplacedCdata, start);
    const std::size_t textStart = at_ + 9;
    bool changes = false;
    for (std::size_t at = textStart; at < size_; ++at) {
        // A carriage return is the only byte that decoding changes in CDATA; "&" is plain text
        // there and is not checked.
        if (bytes_[at] == '\r') changes = true;
        // Moves on by one byte at a time, so in "]]]>" the first bracket belongs to the text and
        // the close starts at the second.
        if (bytes_[at] != ']' || !startsWith(at, "]]>")) continue;
        return block(start, textStart, at, changes, Event::kText);
    }
    return fail(Reason::kUnclosedCdata, start);
}

bool XmlReader::processingInstruction() {
    const std::size_t start = at_;
    std::size_t at = at_ + 2;
    Piece target;
    if (!scanName(at, target)) {
        failExpected("a name", at);
        return false;
    }
    // "xml" in any case is the declaration's: anywhere but at the start it
    // is out of place.
    if (target.length == 3 && (bytes_[target.offset] | 0x20) == 'x' &&
        (bytes_[target.offset + 1] | 0x20) == 'm' && (bytes_[target.offset + 2] | 0x20) == 'l') {
        // is() compares by case, so "<?XML" is refused even at the start. A second declaration
        // directly after the first fails because it starts later.
        if (start != byteOrderMarkLength(bytes_, size_) || !is(target, "xml")) {
            fail(Reason::kMisplacedDeclaration, start);
            return false;
        }
        // at_ still points at the "<?", which declaration() uses as the place of its failure.
        return declaration(at);
    }
    for (; at + 1 < size_; ++at) {
        if (bytes_[at] == '?' && bytes_[at + 1] == '>') {
            // Counted from the "<?" up to, but not including, the "?>".
            if (at - start > kMaxLength) {
                failTooLong(start);
                return false;
            }
            at_ = at + 2;
            return true;
        }
    }
    fail(Reason::kUnclosedProcessingInstruction, start);
    return false;
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>: the version
// first, each pseudo-attribute once.
bool XmlReader::declaration(std::size_t at) {
    // A break out of the loop leads to the general failure at this offset. An unknown encoding
    // returns by itself, so that its own reason and value are kept.
    const std::size_t start = at_;
    bool version = false;
    for (;;) {
        const bool spaced = skipSpace(at);
        if (startsWith(at, "?>")) {
            // A declaration without a version is refused, as in "<?xml?>". The two other names are
            // accepted only once the version has been read, which fixes its place as the first.
            if (!version) break;
            at_ = at + 2;
            return true;
        }
        Piece name;
        if (!spaced || !scanName(at, name)) break;
        skipSpace(at);
        if (at >= size_ || bytes_[at] != '=') break;
        ++at;
        skipSpace(at);
        if (at >= size_ || (bytes_[at] != '"' && bytes_[at] != '\'')) break;
        const char quote = bytes_[at];
        const std::size_t valueStart = ++at;
        while (at < size_ && bytes_[at] != quote && bytes_[at] != '>' && at - valueStart < 64) ++at;
        if (at >= size_ || bytes_[at] != quote) break;
        const Piece value{valueStart, at - valueStart, false};
        ++at;
        if (is(name, "version")) {
            // Takes "1." followed by at least one more byte. startsWith looks at the document, not
            // at the value, so the length test is what keeps "1." inside the quotes.
            if (version || value.length < 3 || !startsWith(valueStart, "1.")) break;
            version = true;
        } else if (is(name, "encoding") && version) {
            // ASCII is UTF-8's first 128 characters.
            static const char* const kUtf8[] = {"utf-8", "utf8", "us-ascii", "ascii"};
            bool known = false;
            for (const char* accepted : kUtf8) {
                const std::size_t length = std::strlen(accepted);
                bool same = value.length == length;
                for (std::size_t k = 0; same && k < length; ++k) {
                    const char c = bytes_[valueStart + k];
                    // Only capital letters are folded, so "UTF-8" matches "utf-8" while digits and
                    // hyphens are compared as they are.
                    same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) == accepted[k];
                }
                known = known || same;
            }
            if (!known) {
                failWith(Reason::kUnsupportedEncoding, valueStart, value);
                return false;
            }
        } else if (!(is(name, "standalone") && version)) {
            break;
        }
    }
    fail(Reason::kBadDeclaration, start);
    return false;
}

// <!DOCTYPE name (PUBLIC "id" "uri" | SYSTEM "uri")? ([ internal subset ])? >,
// read over in one pass. Quoted literals and comments may hold "]" and ">".
bool XmlReader::doctype() {
    const std::size_t start = at_;
    // rootSeen_ stays set after the root has closed, so a DOCTYPE is refused inside the root and
    // after it alike.
    if (rootSeen_ || doctypeSeen_) {
        fail(Reason::kMisplacedDoctype, start);
        return false;
    }
    doctypeSeen_ = true;
    std::size_t at = at_ + 9;
    if (!skipSpace(at)) {
        failExpected("white space", at);
        return false;
    }
    Piece name;
    if (!scanName(at, name)) {
        failExpected("a name", at);
        return false;
    }
    // While set, a ">" ends only some declaration of the subset and is passed over; the "]" must
    // come first before a ">" can end the DOCTYPE.
    bool inSubset = false;
    while (at < size_) {
        const char c = bytes_[at];
        if (c == '"' || c == '\'') {
            // Jumps to the matching quote, so the "]" and ">" in a literal such as "]>" cannot end
            // anything. The other kind of quote inside it is passed over as well.
            const void* close = std::memchr(bytes_ + at + 1, c, size_ - at - 1);
            if (close == nullptr) break;
            at = static_cast<std::size_t>(static_cast<const char*>(close) - bytes_) + 1;
        } else if (inSubset && startsWith(at, "<!--")) {
            // Comments are skipped whole, or the apostrophe in a word such as "don't" would open a
            // literal and hide the real end.
            std::size_t end = at + 4;
            while (end + 2 < size_ && !(bytes_[end] == '-' && startsWith(end, "-->"))) ++end;
            if (end + 2 >= size_) break;
            at = end + 3;
        } else if (inSubset && startsWith(at, "<?")) {
            // Skipped whole for the same reason: a quote in an instruction need not have a
            // partner.
            std::size_t end = at + 2;
            while (end + 1 < size_ && !(bytes_[end] == '?' && bytes_[end + 1] == '>')) ++end;
            if (end + 1 >= size_) break;
            at = end + 2;
        } else if (!inSubset && c == '[') {
            inSubset = true;
            ++at;
        } else if (inSubset && c == ']') {
            inSubset = false;
            ++at;
        } else if (!inSubset && c == '>') {
            at_ = at + 1;
            return true;
        } else {
            ++at;
        }
    }
    fail(Reason::kUnclosedDoctype, start);
    return false;
}

bool XmlReader::characterData(bool& event) {
    const std::size_t start = at_;
    const void* next = std::memchr(bytes_ + start, '<', size_ - start);
    // Without another "<" the run goes to the end of the document. The text event is still given,
    // and the following call then reports the element left open.
    const std::size_t end =
        next != nullptr ? static_cast<std::size_t>(static_cast<const char*>(next) - bytes_) : size_;
    // Before and after the root, even a reference to a space is an error, since its "&" is not
    // white space.
    if (depth_ == 0) {
        for (std::size_t at = start; at < end; ++at) {
            if (!isSpace(bytes_[at])) {
                fail(Reason::kTextOutsideRoot, at);
                return false;
            }
        }
        at_ = end;
        event = false;
        return true;
    }
    if (end - start > kMaxLength) {
        failTooLong(start);
        return false;
    }
    bool changes = false;
    for (std::size_t at = start; at < end; ++at) {
        const char c = bytes_[at];
        if (c == '&') {
            std::size_t used;
            // Bounded by the end of the run, so a reference cannot reach across the next "<".
            if (!checkReference(bytes_ + at, end - at, used)) {
                failWith(Reason::kBadEntity, at, referenceText(at));
                return false;
            }
            at += used - 1;
            changes = true;
        } else if (c == '\r') {
            // Checked on the bytes as written: "]]&gt;" is allowed, as the ">" there is not a
            // plain one. Requiring two bytes since `start` keeps the look back inside this run.
            changes = true;
        } else if (c == '>' && at >= start + 2 && bytes_[at - 1] == ']' && bytes_[at - 2] == ']') {
            fail(Reason::kCdataEndInText, at - 2);
            return false;
        }
    }
    text_ = {start, end - start, changes};
    cdata_ = false;
    // Leaves at_ on the "<" or at the end of the document, so two runs of character data never
    // follow each other directly.
    at_ = end;
    event = true;
    return true;
}

}  // namespace catalog
