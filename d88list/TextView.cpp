// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include <cstring>
#include <string_view>

#include "Phrases.h"
#include "Views.h"
#include "Words.h"
#include "d88split/PartNames.h"
#include "text/Columns.h"
#include "text/Names.h"

namespace d88list {

namespace {

// Room for the longest piece: a path of the longest argument, every byte
// shown as an escape.
constexpr std::size_t kMaxPhrase = text::kMaxShownPerByte * 132 * 1024 + 256;
// Every Phrase writes into this one buffer, so a single phrase can be under construction at a
// time; text for an argument goes through toBuffer and a small buffer of its own instead.
char phraseBytes[kMaxPhrase];
std::size_t phraseLength = 0;

void toPhrase(void*, const char* bytes, std::size_t length) {
    // What does not fit is dropped, so phraseLength stays within kMaxPhrase and the copy within
    // the buffer.
    const std::size_t room = kMaxPhrase - phraseLength;
    const std::size_t n = length < room ? length : room;
    std::memcpy(phraseBytes + phraseLength, bytes, n);
    phraseLength += n;
}

// The names that d88split gives the images' files, and two places for them
// as shown, for a sentence with two names.
d88split::PartNames partNames;
// Each place is overwritten by the next name shown in it, so two names in one sentence must take
// places 0 and 1.
char shownPartNames[2][text::kMaxShownPerByte * 4096];

// The name that d88split gives image `index`'s file of `path`, shown as
// the tools show a path, in one of the two places.
const char* partName(const char* path, std::int32_t index, int place = 0) {
    auto& names = partNames;
    auto& shown = shownPartNames;
    // Emptied first, so that a path that begin() refuses gives an empty name and not the one shown
    // before.
    shown[place][0] = '\0';
    // A name too long for a part is none: d88split writes no such file.
    if (names.begin(path, nullptr)) {
        text::showPath(names.part(index), shown[place], sizeof shown[place]);
    }
    return shown[place];
}

// The bytes that a sector of size code `n` holds; -1 where no 32-bit size fits.
std::int64_t sizeOfCode(std::uint8_t n) {
    // Code 0 is 128 bytes, 1 is 256, 3 is 1024. Code 23 gives 2^30; 24 would give 2^31, one more
    // than a signed 32-bit size can hold.
    return n <= 23 ? std::int64_t{128} << n : -1;
}

bool sameRecord(const Record& a, const Record& b) {
    return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n && a.sectorCount == b.sectorCount &&
           a.density == b.density && a.deleted == b.deleted && a.status == b.status &&
           a.dataSize == b.dataSize;
}

// `b` follows `a` in a run: the same in everything but R, which is one more.
bool nextInRun(const Record& a, const Record& b) {
    // The sum is not wrapped to a byte, so R 255 is not followed by R 0.
    return a.c == b.c && a.h == b.h && a.r + 1 == b.r && a.n == b.n &&
           a.sectorCount == b.sectorCount && a.density == b.density && a.deleted == b.deleted &&
           a.status == b.status && a.dataSize == b.dataSize;
}

// The notes of a record in brackets: its size where it is not the size
// code's (unless `withSize` is false), or the bytes of it that the file
// holds where its end cuts the record (`inFile`, else -1), a count of 0,
// and each mark.
void putNotes(Output& out, const Record& record, bool withSize, std::int32_t inFile) {
    bool first = true;
    // Opens the bracket before the first note and puts a comma before each later one. A record
    // without notes leaves `first` true and gets no bracket at all.
    auto next = [&] {
        if (first) {
            out.put(" [");
        } else {
            say(out, Say::kListJoin);
        }
        first = false;
    };
    // 0 is a real count here: the file may end just where the record's data would begin. The cut's
    // note takes the place of the size note, as it names the full size too.
    if (inFile >= 0) {
        next();
        // Size code 1 stands for 256 bytes: a record with N 1 and 256 bytes gets no size note, one
        // with N 1 and 512 bytes does.
        say(out, Say::kRecordCutByFileEnd, {inFile, Arg(record.dataSize)});
    } else if (withSize && record.dataSize != sizeOfCode(record.n)) {
        next();
        say(out, Say::kNoteBytes, {Arg(record.dataSize)});
    }
    if (record.sectorCount == 0) {
        next();
        say(out, Say::kNoteCountZero);
    }
    if (record.deleted == 0x10) {
        next();
        say(out, Say::kNoteDeleted);
    } else if (record.deleted != 0) {
        next();
        say(out, Say::kWarnDeletedOther, {Arg::hex2(record.deleted)});
    }
    if (record.density == 0x40) {
        next();
        say(out, Say::kNoteFm);
    } else if (record.density != 0) {
        next();
        say(out, Say::kWarnDensityOther, {Arg::hex2(record.density)});
    }
    if (record.status != 0) {
        next();
        // A status without a known name is shown as its hexadecimal value, so that no nonzero
        // status goes unsaid.
        if (const char* name = statusName(record.status)) {
            out.put(name);
        } else {
            say(out, Say::kWarnStatus, {Arg::hex2(record.status)});
        }
    }
    if (!first) out.put(']');
}

// A small text built with Output, for an argument of a phrase.
constexpr std::size_t kArgumentRoom = 256;  // each buffer below holds this much
// Shared by all the argument buffers: set it to 0 before each text, and finish one text before the
// next is begun.
std::size_t bufferLength = 0;
void toBuffer(void* buffer, const char* bytes, std::size_t length) {
    char* to = static_cast<char*>(buffer);
    // Stops at 255 bytes, which keeps the last byte of the buffer for the closing zero that the
    // callers add.
    for (std::size_t i = 0; i < length && bufferLength < kArgumentRoom - 1; ++i)
        to[bufferLength++] = bytes[i];
}

// The image is named when it is not the one being listed, because a track number alone would then
// point to the wrong track.
void putTrackOf(Output& out, const TrackRef& ref, std::int32_t currentImage, bool plural) {
    if (ref.image != currentImage) {
        say(out, plural ? Say::kImageTracksRef : Say::kImageTrackRef, {ref.image, ref.track});
    } else {
        say(out, plural ? Say::kTracksRef : Say::kTrackRef, {ref.track});
    }
}

// What `put` writes, into `to` (kArgumentRoom bytes), for an argument of a phrase.
template <typename Put>
const char* argumentText(char* to, Put put) {
    Output text(toBuffer, to);
    bufferLength = 0;
    put(text);
    // The flush comes before the closing zero: bytes that `text` still held would otherwise arrive
    // after it, and bufferLength would be too small.
    text.flush();
    to[bufferLength] = '\0';
    return to;
}

// "sector C H R N (track T)" in the current language, into `to` (kArgumentRoom bytes).
void sectorText(char* to, std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                std::int32_t trackIndex) {
    Output text(toBuffer, to);
    bufferLength = 0;
    say(text, Say::kSectorOfTrack, {c, h, r, n, trackIndex});
    text.flush();
    to[bufferLength] = '\0';
}

// A catalogue's text as the text shows it, into `to`: at most
// kShownCatalogueText bytes of it, cut at a character's end and marked "…",
// so that a line of the listing stays a line. A catalogue's text is valid
// UTF-8 (the set refuses one that is not).
constexpr std::size_t kShownCatalogueText = 64;
using ShownText = char[kShownCatalogueText + 4];

// The result may point into `to`, so each text of one line needs a ShownText of its own for as
// long as the Arg is in use.
Arg catalogueText(std::string_view text, ShownText& to) {
    if (text.size() <= kShownCatalogueText) return Arg::utf8(text.data(), text.size());
    // If byte 64 continues a character, the cut moves back to where that character begins. With a
    // three-byte character at bytes 63 to 65, `take` becomes 63 and the whole character is left
    // out. The text is longer than 64 bytes, so text[64] can be read.
    std::size_t take = kShownCatalogueText;
    while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
    std::memcpy(to, text.data(), take);
    std::memcpy(to + take, "\xE2\x80\xA6", 3);
    return Arg::utf8(to, take + 3);
}

}  // namespace

Phrase::Phrase() : out_(toPhrase, nullptr) {}

// The bytes have no closing zero: take length() with them. They stay valid until the phrase is
// cleared or written to again.
const char* Phrase::text() {
    out_.flush();
    return phraseBytes;
}

std::size_t Phrase::length() {
    out_.flush();
    return phraseLength;
}

// The flush comes first, or bytes that out_ still held would turn up at the head of the next
// phrase.
void Phrase::clear() {
    out_.flush();
    phraseLength = 0;
}

// `indent` is for this line, `continuation` for those that breakLine() starts after it. empty_
// means that no piece has been put yet, although the indent is already written.
void Lines::begin(std::size_t indent, std::size_t continuation) {
    for (std::size_t i = 0; i < indent; ++i) out_.put(' ');
    column_ = indent;
    continuation_ = continuation;
    empty_ = true;
}

void Lines::breakLine() {
    out_.put('\n');
    // The new line takes the continuation as both of its margins, so every further break lines up
    // with it.
    begin(continuation_, continuation_);
}

void Lines::piece(const char* separator, const char* text) {
    piece(separator, text, std::strlen(text));
}

// Puts one piece, keeping it whole where a line can hold it. The separator is counted as one
// column a byte, so it must be plain spaces or other ASCII.
void Lines::piece(const char* separator, const char* text, std::size_t length) {
    const std::size_t spaces = std::strlen(separator);
    const std::size_t columns = text::columnsOf(text, length);
    // A piece that no line could hold is broken where it stands, if its
    // first character fits there.
    const bool tooWide = columns > kColumns - continuation_;
    const std::size_t needed =
        tooWide ? text::columnsOf(text, text::clusterLength(text, length)) : columns;
    const bool fits = column_ + spaces + needed <= kColumns;
    // On an empty line a break would leave a blank line behind and gain nothing, so the piece goes
    // here even when it does not fit.
    if (fits || empty_) {
        out_.put(separator, spaces);
        column_ += spaces;
    } else {
        breakLine();  // the spaces are left out
    }
    // A piece that caused a break and was not too wide ends here, as column_ is now the
    // continuation. The loop below is left for pieces that must be split.
    if (column_ + columns <= kColumns) {
        out_.put(text, length);
        column_ += columns;
        empty_ = false;
        return;
    }
    // Wider than what is left of a whole line: broken between characters,
    // each with the marks that belong to it.
    for (std::size_t at = 0; at < length;) {
        // The loop advances by n, so a cluster must be at least one byte long. Its marks are
        // measured and written with it and cannot be parted from it by a break.
        const std::size_t n = text::clusterLength(text + at, length - at);
        const std::size_t width = text::columnsOf(text + at, n);
        // Without the test of empty_, a character wider than the line would start one new line
        // after another; so it is put even where it goes past the edge.
        if (column_ + width > kColumns && !empty_) breakLine();
        out_.put(text + at, n);
        column_ += width;
        empty_ = false;
        at += n;
    }
}

void Lines::end() {
    out_.put('\n');
    column_ = 0;
    empty_ = true;
}

namespace {

// The words of `text`, each a piece: a sentence wraps between them.
void putWords(Lines& lines, const char* separator, const char* text, std::size_t length) {
    // Two spaces in a row make an empty piece between them, which carries its own separator: "a
    // b" keeps both spaces as long as the line does not break there. A single space at the end is
    // dropped, and an empty text puts nothing, not even `separator`.
    std::size_t at = 0;
    bool first = true;
    while (at < length) {
        std::size_t end = at;
        while (end < length && text[end] != ' ') ++end;
        lines.piece(first ? separator : " ", text + at, end - at);
        first = false;
        at = end < length ? end + 1 : end;
    }
}

void putWords(Lines& lines, const char* separator, Phrase& phrase) {
    putWords(lines, separator, phrase.text(), phrase.length());
    // Cleared here, so that the caller can build its next sentence in the same phrase at once.
    phrase.clear();
}

}  // namespace

// Each sentence is built in phrase_ and then handed to lines_, which wraps it. A phrase must be
// cleared before the next is begun, by putWords or by hand after piece(), or its text would be
// repeated.
void TextView::begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount],
                     const Layout& layout) {
    lines_.begin(0, 4);
    putSummary(phrase_.out(), cuts, layout);
    putWords(lines_, "", phrase_);
    lines_.end();
    lines_.begin(0, 4);
    // The reference stays good through all the sentences below: clear() empties the buffer and
    // leaves the Output in place.
    Output& p = phrase_.out();
    say(p, Say::kFileLine);
    lines_.piece("", phrase_.text(), phrase_.length());
    phrase_.clear();
    text::putPath(phrase_.out().textSink(), file.path, text::Escapes::kText);
    // One piece, not words: a space inside the path is part of it, and a break there would drop it
    // from the text.
    lines_.piece("", phrase_.text(), phrase_.length());
    phrase_.clear();
    if (file.fileSize < 0) {
        say(p, Say::kFileSizeUnknown, {reasonText(file.sizeError)});
    } else {
        say(p, Say::kFileBytes, {Arg(file.fileSize)});
    }
    lines_.piece("", phrase_.text(), phrase_.length());
    phrase_.clear();
    lines_.end();
    if (file.ownImage >= 0) {
        lines_.begin(0, 4);
        say(p, Say::kOwnImage, {file.ownImage, partName(file.path, file.ownImage)});
        say(p, Say::kSentenceEnd);
        putWords(lines_, "", phrase_);
        lines_.end();
    }

    if (!file.looksLikeD88) {
        lines_.begin(0, 2);
        say(p, Say::kNotD88);
        putWords(lines_, "", phrase_);
        lines_.end();
        for (int i = 0; i < file.reasonCount; ++i) {
            lines_.begin(2, 4);
            putRemark(p, file.reasons[i]);
            say(p, Say::kSentenceEnd);
            putWords(lines_, "", phrase_);
            lines_.end();
        }
    }

    lines_.begin(0, 2);
    say(p, Say::kCutsHeading);
    putWords(lines_, "", phrase_);
    lines_.end();
    // For each cut, its own sentence comes first, then the layout hint, the layout warnings and
    // the warnings of single sectors, each indented below it.
    for (const CutFacts& cut : cuts) {
        const CutEntry& entry = *cut.entry;
        lines_.begin(2, 6);
        // The sector IDs as one argument each, built in small buffers.
        char at[kArgumentRoom], stopAt[kArgumentRoom];
        sectorText(at, entry.c, entry.h, entry.r, entry.n, entry.trackIndex);
        sectorText(stopAt, cut.stop.c, cut.stop.h, cut.stop.r, cut.stop.n, cut.stop.trackIndex);
        // The stop reason as an argument, built in a buffer of its own.
        char why[kArgumentRoom];
        {
            Output reason(toBuffer, why);
            // sectorText above has used the same bufferLength; both of its texts are closed by
            // now, so it can start again from 0.
            bufferLength = 0;
            putStopReason(reason, cut);
            reason.flush();
            why[bufferLength] = '\0';
        }
        const char* const whyText = why;
        const char* const atText = at;
        const char* const stopText = stopAt;
        if (cut.refused) {
            say(p, Say::kCutNotWritten, {entry.fileName});
            say(p, Say::kInputFile, {entry.fileName});
        } else if (!cut.written) {
            say(p, Say::kCutNotWritten, {entry.fileName});
            // Without an image there is no sector where the reading stopped, so the reason stands
            // alone.
            if (cut.reason != StopReason::kNoImage) {
                say(p, Say::kStopAt, {stopText, whyText});
            } else {
                p.put(whyText);
            }
        } else {
            const bool incomplete = cut.verdict == Verdict::kIncomplete;
            say(p, incomplete ? Say::kCutIncomplete : Say::kCutComplete, {entry.fileName});
            if (incomplete) {
                putVerdictText(p, cut);
                say(p, Say::kClauseJoin, {});
            }
            say(p, cut.reason == StopReason::kNone ? Say::kReadAll : Say::kReadSome,
                {cut.sectorsRead, cut.sectorsWanted, atText});
            if (cut.reason != StopReason::kNone) {
                say(p, Say::kClauseJoin);
                say(p, Say::kCutStopped, {stopText, whyText});
            }
            if (cut.stopBytes > 0) {
                say(p, Say::kClauseJoin);
                // The bytes of the stop are the last of those from the disk, and both ends are
                // included: with 8192 bytes from the disk and 256 of the stop, the range is 7936
                // to 8191.
                say(p, Say::kCutStopBytes,
                    {Arg(cut.bytesFromDisk - cut.stopBytes), Arg(cut.bytesFromDisk - 1)});
            }
            for (int i = 0; i < cut.fillerCount; ++i) {
                const FillerPart& part = cut.filler[i];
                // One join leads into the whole list of filler ranges; the ranges after the first
                // go on with kFillerNext.
                if (i == 0) say(p, Say::kClauseJoin);
                say(p, i == 0 ? Say::kFillerFirst : Say::kFillerNext,
                    {Arg(part.from), Arg(part.to)});
                // A negative source means zeros; otherwise it is an index into kCutTable, the cut
                // whose bytes were left there.
                if (part.source < 0) {
                    say(p, Say::kFillerZero);
                } else {
                    say(p, Say::kFillerLeftBy, {kCutTable[part.source].fileName});
                }
            }
        }
        say(p, Say::kSentenceEnd);
        putWords(lines_, "", phrase_);
        lines_.end();
        if (cut.firstMissing && layout.known) {
            lines_.begin(6, 6);
            putLayoutHint(p, layout, entry);
            say(p, Say::kSentenceEnd);
            putWords(lines_, "", phrase_);
            lines_.end();
        }
        for (int i = 0; i < cut.layoutWarningCount; ++i) {
            // One line for each range: the sides of a disk are alike.
            const LayoutWarning& warning = cut.layoutWarnings[i];
            // Compares with the warning just before, so equal ranges are merged where they are
            // neighbours in the list.
            if (i > 0 && warning.firstR == cut.layoutWarnings[i - 1].firstR &&
                warning.lastR == cut.layoutWarnings[i - 1].lastR) {
                continue;
            }
            lines_.begin(6, 8);
            say(p, Say::kWarningLabel);
            putLayoutWarning(p, warning, entry);
            say(p, Say::kSentenceEnd);
            putWords(lines_, "", phrase_);
            lines_.end();
        }
        for (int i = 0; i < cut.warningCount; ++i) {
            const Warning& warning = cut.warnings[i];
            lines_.begin(6, 8);
            say(p, Say::kWarningLabel);
            say(p, Say::kSector,
                {warning.record.c, warning.record.h, warning.record.r, warning.record.n});
            p.put(": ");
            putWarning(p, warning);
            say(p, Say::kSentenceEnd);
            putWords(lines_, "", phrase_);
            lines_.end();
        }
    }
    // Written straight to out_, so it is not wrapped; lines_ has ended its last line by now.
    say(out_, Say::kImageCount, {file.imageCount});
    out_.put('\n');
}

// Writes the images held back by image() as one line. A negative imageRunFrom_ means that none are
// held, so calling it again does no harm.
void TextView::flushImageRun() {
    if (imageRunFrom_ < 0) return;
    lines_.begin(0, 4);
    Output& p = phrase_.out();
    if (imageRunFrom_ == imageRunTo_) {
        // The size is the earlier image's, which image() stored when it listed that one; an image
        // of the run does not store its own.
        say(p, Say::kImageSame, {imageRunFrom_, imageRunOf_, diskSizes_[imageRunOf_]});
    } else {
        say(p, Say::kImagesSame,
            {imageRunFrom_, imageRunTo_, imageRunOf_, diskSizes_[imageRunOf_]});
    }
    putWords(lines_, "", phrase_);
    lines_.end();
    imageRunFrom_ = -1;
}

// Writes the tracks held back by track(). It must run before anything else is written and before
// currentImage_ changes, because the wording depends on which image is being listed.
void TextView::flushTrackRun() {
    if (trackRun_ == TrackRun::kNone) return;
    lines_.begin(2, 4);
    Output& p = phrase_.out();
    const bool one = runFrom_ == runTo_;
    if (trackRun_ == TrackRun::kBeyond) {
        if (one) {
            say(p, Say::kTrackBeyond, {runFrom_});
        } else {
            say(p, Say::kTracksBeyond, {runFrom_, runTo_});
        }
    } else if (trackRun_ == TrackRun::kAbsent) {
        if (one) {
            say(p, Say::kTrackAbsentLine, {runFrom_});
        } else {
            say(p, Say::kTracksAbsent, {runFrom_, runTo_});
        }
    } else if (one || runInOrder_) {
        // The earlier track as one argument, built in a buffer of its own.
        char of[kArgumentRoom];
        // `!one` picks the plural wording, which has to agree with the sentence that the argument
        // goes into.
        argumentText(of, [&](Output& text) { putTrackOf(text, runFirstOf_, currentImage_, !one); });
        if (one) {
            say(p, Say::kTrackSame, {runFrom_, static_cast<const char*>(of)});
        } else {
            // Tracks 10 to 12 that repeat tracks 2, 3 and 4 come out as one range, 2 to 4. The
            // last track needs no image of its own: runInOrder_ holds only while all of them lie
            // in the same one.
            say(p, Say::kTracksSame,
                {runFrom_, runTo_, static_cast<const char*>(of), runLastOf_.track});
        }
    } else {
        // The earlier tracks do not follow each other, so no range could name them, and the line
        // says just that each repeats one.
        say(p, Say::kTracksEachSame, {runFrom_, runTo_});
    }
    putWords(lines_, "", phrase_);
    lines_.end();
    trackRun_ = TrackRun::kNone;
}

void TextView::image(const ImageFacts& image) {
    flushTrackRun();
    if (image.sameAs >= 0) {
        // Images 3, 4 and 5 that all equal image 1 grow one run from 3 to 5. A different earlier
        // image, or a gap in the numbers, ends the run and starts another.
        if (imageRunFrom_ >= 0 && imageRunOf_ == image.sameAs && imageRunTo_ + 1 == image.index) {
            imageRunTo_ = image.index;
            return;
        }
        // The old run is written before its fields are overwritten with the new one.
        flushImageRun();
        imageRunFrom_ = imageRunTo_ = image.index;
        imageRunOf_ = image.sameAs;
        return;
    }
    flushImageRun();
    currentImage_ = image.index;
    Output& p = phrase_.out();
    lines_.begin(0, 4);
    if (!image.readable) {
        say(p, Say::kImageUnreadable, {image.index});
        putWords(lines_, "", phrase_);
        lines_.end();
        return;
    }
    // Kept for the run lines of later images that equal this one; an unreadable image has returned
    // above and stores nothing.
    diskSizes_[image.index] = image.diskSize;
    say(p, Say::kImageAt, {image.index, Arg(image.offset)});
    putWords(lines_, "", phrase_);
    say(p, Say::kImageName);
    text::putDiskName(p.textSink(), image.name, static_cast<std::size_t>(image.nameLength),
                      text::Escapes::kText);
    say(p, Say::kImageNameEnd);
    // The name goes in one piece with its quotes or other marks, so that the spaces in it are not
    // taken as places to break the line.
    lines_.piece(" ", phrase_.text(), phrase_.length());
    phrase_.clear();
    const unsigned mediaType = static_cast<unsigned>(image.mediaType);
    if (const char* known = mediaName(image.mediaType)) {
        say(p, Say::kImageMedia, {known, Arg::hex2(mediaType)});
    } else {
        say(p, Say::kImageMediaType, {Arg::hex2(mediaType)});
    }
    // 0x10 is the format's own mark for write protection; any other nonzero value is shown as it
    // is, and 0 adds nothing.
    if (image.writeProtect == 0x10) {
        say(p, Say::kImageWriteProtected);
    } else if (image.writeProtect != 0) {
        say(p, Say::kImageWriteProtectFlag, {Arg::hex2(static_cast<unsigned>(image.writeProtect))});
    }
    say(p, Say::kImageDiskSize, {image.diskSize});
    putImageInFile(p, image);
    // The gap after the name comes from the language's phrases, as not every language puts a space
    // there.
    putWords(lines_, phraseText(Say::kJoinGap, language()), phrase_);
    lines_.end();
    for (int i = 0; i < image.remarkCount; ++i) {
        lines_.begin(2, 4);
        say(p, Say::kRemarkLabel);
        putRemark(p, image.remarks[i]);
        say(p, Say::kSentenceEnd);
        putWords(lines_, "", phrase_);
        lines_.end();
    }
}

// Tracks that repeat another, are absent or lie beyond the file are held back to be joined into
// runs. Any other track first writes the pending run, then its own line.
void TextView::track(const ImageFacts&, const TrackFacts& track) {
    if (track.sameAs.image >= 0) {
        if (trackRun_ == TrackRun::kSame && runTo_ + 1 == track.index) {
            // Compared before runLastOf_ moves on. Tracks 5 and 6 that repeat 1 and 2 are in
            // order; if track 7 then repeats 9, the flag turns false and stays so until a new run
            // begins.
            runInOrder_ = runInOrder_ && track.sameAs.image == runLastOf_.image &&
                          track.sameAs.track == runLastOf_.track + 1;
            runTo_ = track.index;
            runLastOf_ = track.sameAs;
            return;
        }
        flushTrackRun();
        trackRun_ = TrackRun::kSame;
        runFrom_ = runTo_ = track.index;
        runFirstOf_ = runLastOf_ = track.sameAs;
        runInOrder_ = true;
        return;
    }
    if (track.beyondFile || track.absent) {
        // A track that is both absent and beyond the file counts as absent.
        const TrackRun kind = track.absent ? TrackRun::kAbsent : TrackRun::kBeyond;
        // Absent tracks with an entry between them that is not listed are two runs.
        if (trackRun_ == kind && (kind == TrackRun::kBeyond || runTo_ + 1 == track.index)) {
            runTo_ = track.index;
            return;
        }
        flushTrackRun();
        trackRun_ = kind;
        // A run starts with both ends on this track, which is how flushTrackRun tells a single
        // track from several.
        runFrom_ = runTo_ = track.index;
        return;
    }
    flushTrackRun();
    Output& p = phrase_.out();
    lines_.begin(2, 4);
    say(p, Say::kTrackAt, {track.index, Arg(track.offset)});
    putWords(lines_, "", phrase_);
    // The comma before the cut's words ends the piece before them, so that
    // it is measured with that piece.
    const bool cut = track.end == TrackEnd::kCut;
    if (track.unformatted) {
        say(p, track.count == 1 ? Say::kTrackUnformattedOne : Say::kTrackUnformatted,
            {track.count});
        // An unformatted track has no record list to put this comma, so it is added here when the
        // cut's words follow.
        if (cut) say(p, Say::kRecordJoin);
        putWords(lines_, " ", phrase_);
    } else {
        putRecords(track, cut);
    }
    switch (track.end) {
        // The list is complete, so there is nothing to add to the line.
        case TrackEnd::kLastRecord:
            break;
        case TrackEnd::kCut:
            say(p, Say::kEndCut, {Arg(static_cast<std::int64_t>(kMaxTrackRecords))});
            putWords(lines_, " ", phrase_);
            break;
        case TrackEnd::kFileEnd:
            // With no record counted, the file ended inside the first one, which needs other
            // words.
            say(p, track.count == 0 ? Say::kEndFileInsideFirst : Say::kEndFileInside);
            putWords(lines_, " ", phrase_);
            break;
        case TrackEnd::kReadError:
            say(p, Say::kEndReadError);
            putWords(lines_, " ", phrase_);
            break;
        case TrackEnd::kNextTrack: {
            // The track's name as one argument, built in a phrase of its own.
            char next[kArgumentRoom];
            argumentText(next, [&](Output& text) {
                putTrackOf(text, track.nextTrack, currentImage_, false);
            });
            say(p, Say::kEndNextTrack, {static_cast<const char*>(next)});
        }
            putWords(lines_, " ", phrase_);
            break;
        case TrackEnd::kImageEnd:
            say(p, Say::kEndImageEnd);
            putWords(lines_, " ", phrase_);
            break;
    }
    lines_.end();
}

// Shortens the list in two ways: equal records become one with a count, and records whose R goes
// up by one become a range. With no records it writes nothing.
void TextView::putRecords(const TrackFacts& track, bool commaAfterLast) {
    Output& p = phrase_.out();
    const Record* records = track.records;
    // A record that the file's end cuts stands alone: it is not like the others.
    const std::int32_t whole = track.cutByFileEnd >= 0 ? track.count - 1 : track.count;
    // The first record follows the track's colon after a space; each later one, its comma.
    const char* gap = " ";
    for (std::int32_t i = 0; i < track.count;) {
        const Record& record = records[i];
        // Whole records are compared with whole ones alone. For the cut record, which is the last,
        // the limit is the next index, so both loops below stop at 1.
        const std::int32_t alike = i < whole ? whole : track.count;
        std::int32_t same = 1;
        while (i + same < alike && sameRecord(record, records[i + same])) ++same;
        std::int32_t run = 1;
        // Equal records go before a range: R 1, 1, 2, 3 comes out as 1 x2 and then 2-3. So `same`
        // and `run` are not both above 1.
        if (same == 1) {
            while (i + run < alike && nextInRun(records[i + run - 1], records[i + run])) ++run;
        }
        p.putNumber(record.c);
        p.put(' ');
        p.putNumber(record.h);
        p.put(' ');
        p.putNumber(record.r);
        if (run > 1) {
            p.put('-');
            p.putNumber(records[i + run - 1].r);
        }
        p.put(' ');
        p.putNumber(record.n);
        // The run's words already give the size, so putNotes is told below to leave it out. Its
        // other notes hold for the whole run, as nextInRun compares those fields too.
        if (run > 1) say(p, Say::kRecordRun, {run, Arg(record.dataSize)});
        putNotes(p, record, run == 1, i >= whole ? track.cutByFileEnd : -1);
        if (same > 1) {
            p.put(" x");
            p.putNumber(same);
        }
        i += same > 1 ? same : run;
        // The comma belongs to the record before it, so it is measured with it and cannot begin a
        // line.
        if (i < track.count || commaAfterLast) say(p, Say::kRecordJoin);
        // One piece for each group, since putWords would allow a break between the C, H, R and N
        // of one record.
        lines_.piece(gap, phrase_.text(), phrase_.length());
        phrase_.clear();
        gap = phraseText(Say::kJoinGap, language());
    }
}

void TextView::imageEnd(const ImageFacts& image, const Layout&) {
    flushTrackRun();
    // Without hashes there is nothing to look up either, so the catalogue's lines are left out
    // too.
    if (!image.hashed) return;
    // The digests close the image: they are known once its tracks are read.
    // CRC-32 and MD5 share a line; each SHA-1 has one of its own, so that no
    // line passes 100 columns.
    const ImageHashes& hashes = image.hashes;
    const struct {
        const char* before;  // the spaces before a label that follows another
        Say label;
        const std::uint8_t* digest;
        std::size_t size;
        bool endsLine;
    } digests[] = {{"", Say::kHashCrc32, hashes.crc32, sizeof hashes.crc32, false},
                   {"  ", Say::kHashMd5, hashes.md5, sizeof hashes.md5, true},
                   {"", Say::kHashSha1, hashes.sha1, sizeof hashes.sha1, true},
                   {"", Say::kHashDataSha1, hashes.dataSha1, sizeof hashes.dataSha1, true}};
    // Holds the longest of the four digests, SHA-1: 20 bytes make 40 digits, and one more for the
    // zero.
    char hex[2 * digest::Sha1::kDigestSize + 1];
    Output& p = phrase_.out();
    for (const auto& row : digests) {
        digest::toHex(row.digest, row.size, hex);
        p.put(row.before);
        say(p, row.label);
        p.put(' ');
        p.put(hex);
        // The CRC-32 stays in phrase_ and the MD5 is added to it; the line is written once a row
        // ends it.
        if (!row.endsLine) continue;
        lines_.begin(2, 4);
        putWords(lines_, "", phrase_);
        lines_.end();
    }
    putCatalogue(image.catalogue, 2);
}

// Writes one entry as one sentence, with the parts the catalogue has. A null data() means that a
// text is absent, which is not the same as an empty one.
void TextView::putCatalogueEntry(const CatalogueFacts& facts, const catalog::Entry& entry,
                                 bool conflict, std::size_t indent) {
    const catalog::EntryStrings texts = facts.set->strings(entry);
    // A place for each text of the sentence, so that none overwrites another. The part and the rom
    // share place 1, as only one of them is shown.
    static ShownText shown[4];
    Output& p = phrase_.out();
    say(p, conflict ? Say::kCatalogueConflictLabel : Say::kCatalogueLabel);
    // An entry without a description is called by its entry text instead.
    const std::string_view title =
        texts.description.data() != nullptr ? texts.description : texts.entry;
    say(p, Say::kCatalogueTitle, {catalogueText(title, shown[0])});
    if (texts.part.data() != nullptr) {
        say(p, Say::kCataloguePart, {catalogueText(texts.part, shown[1])});
        if (texts.partId.data() != nullptr)
            say(p, Say::kCataloguePartId, {catalogueText(texts.partId, shown[2])});
    } else if (texts.rom.data() != nullptr) {
        say(p, Say::kCatalogueRom, {catalogueText(texts.rom, shown[1])});
    }
    if (texts.catalogue.data() != nullptr)
        say(p, Say::kCatalogueIn, {catalogueText(texts.catalogue, shown[3])});
    if (conflict) say(p, Say::kCatalogueConflict);
    if (entry.status == catalog::Status::kBadDump) say(p, Say::kCatalogueBadDump);
    if (entry.status == catalog::Status::kNoDump) say(p, Say::kCatalogueNoDump);
    say(p, Say::kSentenceEnd);
    lines_.begin(indent, indent + 2);
    putWords(lines_, "", phrase_);
    lines_.end();
}

// Writes the matches, then the conflicts, then at most one closing line: how many were left out,
// or that nothing was found.
void TextView::putCatalogue(const CatalogueFacts& facts, std::size_t indent) {
    if (!facts.consulted) return;
    for (int i = 0; i < facts.matchCount; ++i)
        putCatalogueEntry(facts, *facts.matches[i], false, indent);
    for (int i = 0; i < facts.conflictCount; ++i)
        putCatalogueEntry(facts, *facts.conflicts[i], true, indent);
    Output& p = phrase_.out();
    // Added in 64 bits so that the sum cannot overflow. 3 matches and 2 conflicts left out are
    // told as one number, 5.
    const std::int64_t leftOut = std::int64_t{facts.matchesLeftOut} + facts.conflictsLeftOut;
    if (leftOut > 0) {
        say(p, Say::kCatalogueLabel);
        say(p, Say::kCatalogueLeftOut, {leftOut});
    } else if (facts.matchCount == 0 && facts.conflictCount == 0) {
        say(p, Say::kCatalogueLabel);
        say(p, Say::kCatalogueNone);
        p.put(" (");
        // The counts tell how much was searched, so that a result of none can be judged.
        say(p, facts.catalogues == 1 ? Say::kCountCatalogue : Say::kCountCatalogues,
            {std::int64_t{facts.catalogues}});
        say(p, Say::kListJoin);
        say(p, facts.disks == 1 ? Say::kCountDisk : Say::kCountDisks, {std::int64_t{facts.disks}});
        p.put(')');
    } else {
        // The entries above have said everything, so no closing line follows and the empty phrase
        // is left as it is.
        return;
    }
    say(p, Say::kSentenceEnd);
    lines_.begin(indent, indent + 2);
    putWords(lines_, "", phrase_);
    lines_.end();
}

void TextView::stopped(const Remark& remark) {
    // Writes what is held back first, so that the remark stands after the tracks and images listed
    // before it.
    flushTrackRun();
    flushImageRun();
    lines_.begin(0, 4);
    say(phrase_.out(), Say::kRemarkLabel);
    putRemark(phrase_.out(), remark);
    say(phrase_.out(), Say::kSentenceEnd);
    putWords(lines_, "", phrase_);
    lines_.end();
}

void TextView::end(const FileFacts& file, const CutFacts (&)[kCutCount], const ListingEnd&) {
    // The last runs are still held back here, as no further track or image will come to push them
    // out.
    flushTrackRun();
    flushImageRun();
    if (file.wholeHashed) {
        // The whole file's own hashes, then what the catalogues say of it.
        char crc[2 * digest::Crc32::kDigestSize + 1], sha1[2 * digest::Sha1::kDigestSize + 1];
        digest::toHex(file.wholeHashes.crc32, sizeof file.wholeHashes.crc32, crc);
        digest::toHex(file.wholeHashes.sha1, sizeof file.wholeHashes.sha1, sha1);
        Output& p = phrase_.out();
        say(p, Say::kWholeFile);
        p.put("CRC32 ");
        p.put(crc);
        // putWords keeps both spaces as long as the line does not wrap between the two digests.
        p.put("  SHA-1 ");
        p.put(sha1);
        lines_.begin(0, 4);
        putWords(lines_, "", phrase_);
        lines_.end();
        putCatalogue(file.catalogue, 2);
    }
    for (int i = 0; i < file.remarkCount; ++i) {
        if (stopsListing(file.remarks[i].kind)) continue;  // said where it happened
        lines_.begin(0, 4);
        say(phrase_.out(), Say::kRemarkLabel);
        putRemark(phrase_.out(), file.remarks[i]);
        say(phrase_.out(), Say::kSentenceEnd);
        putWords(lines_, "", phrase_);
        lines_.end();
    }
    // Which commands cut the images of a chain: those of their own files.
    if (file.ownImage < 0 && file.imageCount > 1) {
        const std::int32_t last = file.imageCount - 1;
        lines_.begin(0, 4);
        // Both names must stand at the same time, so they take places 0 and 1. With three images
        // in the file, they are those of images 0 and 2.
        say(phrase_.out(), Say::kImagesCutBy,
            {partName(file.path, 0, 0), partName(file.path, last, 1), last});
        say(phrase_.out(), Say::kSentenceEnd);
        putWords(lines_, "", phrase_);
        lines_.end();
    }
}

}  // namespace d88list
