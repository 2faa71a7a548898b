// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Messages.h"

#include <cstdio>
#include <cstring>

#include "Phrases.h"
#include "d88/D88Reader.h"

namespace d88list {

namespace {

// The phrase of each catalog::Reason, in the order of the enumeration.
constexpr Say kReasonPhrases[] = {
    Say::kCatalogueReasonCannotOpen,
    Say::kCatalogueReasonCannotRead,
    Say::kCatalogueReasonFileTooLarge,
    Say::kCatalogueReasonOutOfMemory,
    Say::kCatalogueReasonTooManyEntries,
    Say::kCatalogueReasonBadUtf8,
    Say::kCatalogueReasonBadCharacter,
    Say::kCatalogueReasonUnknownFormat,
    Say::kCatalogueReasonTooLong,
    Say::kCatalogueReasonTooDeep,
    Say::kCatalogueReasonExpected,
    Say::kCatalogueReasonBadHash,
    Say::kCatalogueReasonBadSize,
    Say::kCatalogueReasonUnknownRootElement,
    Say::kCatalogueReasonBadDeclaration,
    Say::kCatalogueReasonMisplacedDeclaration,
    Say::kCatalogueReasonUnsupportedEncoding,
    Say::kCatalogueReasonUnclosedElement,
    Say::kCatalogueReasonUnexpectedEndTag,
    Say::kCatalogueReasonBadEntity,
    Say::kCatalogueReasonBadAttributeQuote,
    Say::kCatalogueReasonUnclosedAttribute,
    Say::kCatalogueReasonLessThanInAttribute,
    Say::kCatalogueReasonDuplicateAttribute,
    Say::kCatalogueReasonTooManyAttributes,
    Say::kCatalogueReasonUnclosedComment,
    Say::kCatalogueReasonDoubleHyphenInComment,
    Say::kCatalogueReasonUnclosedCdata,
    Say::kCatalogueReasonMisplacedCdata,
    Say::kCatalogueReasonCdataEndInText,
    Say::kCatalogueReasonUnclosedProcessingInstruction,
    Say::kCatalogueReasonUnclosedDoctype,
    Say::kCatalogueReasonMisplacedDoctype,
    Say::kCatalogueReasonTextOutsideRoot,
    Say::kCatalogueReasonSecondRootElement,
    Say::kCatalogueReasonNoRootElement,
    Say::kCatalogueReasonUnclosedString,
    Say::kCatalogueReasonUnclosedBlock,
    Say::kCatalogueReasonUnexpectedClose,
};
// The count is taken from kUnexpectedClose, so that has to stay the last reason. Only the number
// of rows is checked: two rows swapped by mistake still compile, and each reason then shows the
// other's text.
static_assert(sizeof kReasonPhrases / sizeof kReasonPhrases[0] ==
                  static_cast<std::size_t>(catalog::Reason::kUnexpectedClose) + 1,
              "one phrase for each reason");

}  // namespace

void putCatalogueError(Output& out, const catalog::CatalogError& error) {
    out.put("d88list: ");
    putCatalogueErrorText(out, error);
    out.put('\n');
}

// Builds the line from left to right and ends with the phrase that stands at the reason's own
// number in kReasonPhrases. Whatever the reason, say gets the same two arguments, a text as {1}
// and the error's number as {2}; the phrase uses those that its format names.
void putCatalogueErrorText(Output& out, const catalog::CatalogError& error) {
    say(out, Say::kCatalogueErrorLabel);
    text::putPath(out.textSink(), error.file != nullptr ? error.file : "", text::Escapes::kText);
    if (error.line > 0) {
        out.put(':');
        out.putNumber(error.line);
        out.put(':');
        out.putNumber(error.column);
    }
    out.put(": ");
    const std::size_t index = static_cast<std::size_t>(error.reason);
    // A reason beyond the table gets no phrase: the message ends after the colon instead of
    // reading past the last row.
    if (index < sizeof kReasonPhrases / sizeof kReasonPhrases[0]) {
        // The argument is valid UTF-8 from the catalogue, escaped as any
        // text from outside; what kExpected names is the reader's own
        // literal, quotes and all.
        const Arg argument = error.reason == catalog::Reason::kExpected
                                 ? Arg(error.argument)
                                 : Arg::utf8(error.argument, std::strlen(error.argument));
        // At least four digits, so 9 becomes "U+0009" and 0x1F600 becomes "U+1F600". It is
        // formatted for every reason but used for kBadCharacter alone. An Arg keeps only the
        // pointer, so the buffer has to live until say has returned.
        char codePoint[16];
        std::snprintf(codePoint, sizeof codePoint, "U+%04llX",
                      static_cast<unsigned long long>(error.number));
        // For these two reasons the number is an error value, which reasonText turns into words.
        const bool system = error.reason == catalog::Reason::kCannotOpen ||
                            error.reason == catalog::Reason::kCannotRead;
        // Chooses {1}: the code point for a bad character, the system's text for a failed open or
        // read, and the error's own argument for the rest.
        const Arg first = error.reason == catalog::Reason::kBadCharacter ? Arg(codePoint)
                          : system ? Arg(reasonText(static_cast<int>(error.number)))
                                   : argument;
        say(out, kReasonPhrases[index], {first, error.number});
    }
}

const char* reasonText(int error) {
    return D88Reader::errorText(error);
}

// Only the path goes through `escapes`; `what`, a verb such as "open", and the reason's text are
// put as they are.
void putFileError(Output& out, const char* what, const char* path, int error,
                  text::Escapes escapes) {
    out.put("d88list: cannot ");
    out.put(what);
    out.put(' ');
    text::putPath(out.textSink(), path, escapes);
    out.put(": ");
    out.put(reasonText(error));
    // A JSON string holds the message without its line end.
    if (escapes == text::Escapes::kText) out.put('\n');
}

}  // namespace d88list
