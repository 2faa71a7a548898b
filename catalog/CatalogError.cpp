// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CatalogError.h"

#include <cstdio>
#include <cstring>

#include "d88/SystemFile.h"

namespace catalog {

namespace {

// How each argument enters its reason's words.
enum class Takes : std::uint8_t { kNothing, kText, kNumber, kTextAndNumber, kCodePoint, kErrno };

// One row of the table. The conversions in words must agree in type and order with what takes
// stands for, since formatReason picks the snprintf arguments by takes alone.
struct Phrase {
    Reason reason;
    Takes takes;
    const char* words;  // a printf format for the arguments that `takes` names
};

// The words of every reason, in the order of the enumeration.
constexpr Phrase kPhrases[] = {
    {Reason::kCannotOpen, Takes::kErrno, "cannot open: %s"},
    {Reason::kCannotRead, Takes::kErrno, "cannot read: %s"},
    {Reason::kFileTooLarge, Takes::kNumber, "larger than %lld bytes"},
    {Reason::kOutOfMemory, Takes::kNothing, "not enough memory"},
    {Reason::kTooManyEntries, Takes::kNumber, "more than %lld entries in all catalogues"},
    {Reason::kBadUtf8, Takes::kNothing, "not valid UTF-8"},
    {Reason::kBadCharacter, Takes::kCodePoint, "character U+%04llX is not allowed"},
    {Reason::kUnknownFormat, Takes::kNothing,
     "not a software list, an XML datafile or a clrmamepro text"},
    {Reason::kTooLong, Takes::kNumber, "a name or value longer than %lld bytes"},
    {Reason::kTooDeep, Takes::kNumber, "nested deeper than %lld levels"},
    {Reason::kExpected, Takes::kText, "expected %s"},
    {Reason::kBadHash, Takes::kTextAndNumber, "%s is not %lld hexadecimal digits"},
    {Reason::kBadSize, Takes::kText, "%s is not a number of bytes"},
    {Reason::kUnknownRootElement, Takes::kText,
     "root element \"%s\" is neither \"softwarelist\" nor \"datafile\""},
    {Reason::kBadDeclaration, Takes::kNothing, "malformed XML declaration"},
    {Reason::kMisplacedDeclaration, Takes::kNothing, "XML declaration after the start"},
    {Reason::kUnsupportedEncoding, Takes::kText, "encoding \"%s\" is not UTF-8"},
    {Reason::kUnclosedElement, Takes::kText, "unclosed element \"%s\""},
    {Reason::kUnexpectedEndTag, Takes::kText, "end tag \"%s\" closes no element"},
    {Reason::kBadEntity, Takes::kText, "bad entity \"%s\""},
    {Reason::kBadAttributeQuote, Takes::kText, "value of attribute \"%s\" not in quotes"},
    {Reason::kUnclosedAttribute, Takes::kText, "unclosed value of attribute \"%s\""},
    {Reason::kLessThanInAttribute, Takes::kText, "\"<\" in the value of attribute \"%s\""},
    {Reason::kDuplicateAttribute, Takes::kText, "attribute \"%s\" given twice"},
    {Reason::kTooManyAttributes, Takes::kNumber, "more than %lld attributes"},
    {Reason::kUnclosedComment, Takes::kNothing, "unclosed comment"},
    {Reason::kDoubleHyphenInComment, Takes::kNothing, "\"--\" inside a comment"},
    {Reason::kUnclosedCdata, Takes::kNothing, "unclosed CDATA section"},
    {Reason::kMisplacedCdata, Takes::kNothing, "CDATA section outside the root element"},
    {Reason::kCdataEndInText, Takes::kNothing, "\"]]>\" in text"},
    {Reason::kUnclosedProcessingInstruction, Takes::kNothing, "unclosed processing instruction"},
    {Reason::kUnclosedDoctype, Takes::kNothing, "unclosed DOCTYPE"},
    {Reason::kMisplacedDoctype, Takes::kNothing, "DOCTYPE after the root element or twice"},
    {Reason::kTextOutsideRoot, Takes::kNothing, "text outside the root element"},
    {Reason::kSecondRootElement, Takes::kNothing, "a second root element"},
    {Reason::kNoRootElement, Takes::kNothing, "no root element"},
    {Reason::kUnclosedString, Takes::kNothing, "unclosed string"},
    {Reason::kUnclosedBlock, Takes::kText, "unclosed block \"%s\""},
    {Reason::kUnexpectedClose, Takes::kNothing, "\")\" closes no block"},
};
constexpr std::size_t kPhraseCount = sizeof kPhrases / sizeof kPhrases[0];
// formatReason uses the reason's value as the row index, so the rows must follow the enumeration.
// This looks at the last row only, and has to name the new last reason when one is added at the
// end; formatReason compares the row's own reason at run time.
static_assert(kPhrases[kPhraseCount - 1].reason == Reason::kUnexpectedClose,
              "one phrase for each reason, in order");

// kNotAFile is the reader's own code and no errno value, so it is tested before strerror sees it.
// Zero would be worded as a success, hence the separate text. strerror's result may be overwritten
// by a later call, so it is to be used at once, as formatReason does.
const char* errnoText(std::int64_t error) {
    if (error == d88::SystemFile::kNotAFile) return "not a regular file or block device";
    return error != 0 ? std::strerror(static_cast<int>(error)) : "unknown error";
}

// snprintf's count as a size; a format error counts as nothing written.
std::size_t counted(int n) {
    // Cast directly, -1 would become the largest size_t and upset the sums in formatError.
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

}  // namespace

// Looks up the row by the reason's value and lets its takes choose which of the error's fields go
// to snprintf. The result is the length of the whole text, even if out was too small for it.
std::size_t formatReason(const CatalogError& error, char* out, std::size_t size) {
    const std::size_t index = static_cast<std::size_t>(error.reason);
    // The bound comes first, so a value beyond the enumeration never indexes the table. The second
    // test refuses a row that belongs to another reason, whose format might want other arguments.
    if (index >= kPhraseCount || kPhrases[index].reason != error.reason) {
        return counted(std::snprintf(out, size, "unknown reason %zu", index));
    }
    const Phrase& phrase = kPhrases[index];
    // %lld needs a long long, while std::int64_t is a plain long on some platforms.
    const long long number = static_cast<long long>(error.number);
    // The formats are the table's literals, each checked against its `takes`
    // by the tests' table of every reason.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    switch (phrase.takes) {
        case Takes::kNothing:
            // Passed as an argument and not as the format, so a percent sign in the words would
            // print as it is.
            return counted(std::snprintf(out, size, "%s", phrase.words));
        case Takes::kText:
            return counted(std::snprintf(out, size, phrase.words, error.argument));
        case Takes::kNumber:
        case Takes::kCodePoint:
            // The same number serves both cases, and the row's format decides the base: a code
            // point of 11 prints as U+000B.
            return counted(std::snprintf(out, size, phrase.words, number));
        case Takes::kTextAndNumber:
            // Text first, then number, as in the row's format: "crc" and 8 give "crc is not 8
            // hexadecimal digits".
            return counted(std::snprintf(out, size, phrase.words, error.argument, number));
        case Takes::kErrno:
            return counted(std::snprintf(out, size, phrase.words, errnoText(error.number)));
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // Each value of Takes returns above; this gives the function a result for a value outside the
    // enumeration.
    return 0;
}

// Writes the place, then has formatReason add the words right behind it. The sum of both lengths
// is returned, so a result of size or more means that the text was cut.
std::size_t formatError(const CatalogError& error, char* out, std::size_t size) {
    // A null pointer must not reach %s, so an error without a name prints an empty one.
    const char* file = error.file != nullptr ? error.file : "";
    // Lines count from 1, so 0 marks an error that concerns the file as a whole and has no
    // position to print.
    const int n = error.line > 0 ? std::snprintf(out, size, "catalogue %s:%u:%u: ", file,
                                                 static_cast<unsigned>(error.line),
                                                 static_cast<unsigned>(error.column))
                                 : std::snprintf(out, size, "catalogue %s: ", file);
    const std::size_t place = counted(n);
    // Equality counts as full too, because the terminator needs a byte: "catalogue a.xml: " is 17
    // characters, and a buffer of 17 holds 16 of them. Going on would make out + place point past
    // the text and, with place above size, let size - place wrap to a huge value.
    if (place >= size) {
        // No room for the reason: count it all the same.
        char none[1];
        // With a size of 0 snprintf writes nothing and only counts.
        return place + formatReason(error, none, 0);
    }
    // Starts on the terminator of the place and overwrites it. At least one byte is left here, so
    // the text ends terminated: with 64 bytes and a place of 17, the reason gets 47.
    return place + formatReason(error, out + place, size - place);
}

}  // namespace catalog
