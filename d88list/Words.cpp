// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Words.h"

#include "Phrases.h"

namespace d88list {

// Gives null for a type outside the five in the table, so a caller has to test the result before
// it prints it. The names are fixed text and do not go through the language tables, unlike those
// of statusName.
const char* mediaName(std::int32_t type) {
    switch (type) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default:
            return nullptr;
    }
}

// The text follows the current language. A status without a phrase gives null, and 0 is among
// those. putWarning relies on the null to fall back to the number in hex, so a new case here
// changes its output too.
const char* statusName(std::uint8_t status) {
    switch (status) {
        case 0x10:
            return phraseText(Say::kStatusDeletedData, language());
        case 0xA0:
            return phraseText(Say::kStatusIdCrc, language());
        case 0xB0:
            return phraseText(Say::kStatusDataCrc, language());
        case 0xE0:
            return phraseText(Say::kStatusNoAddressMark, language());
        case 0xF0:
            return phraseText(Say::kStatusNoDataMark, language());
        default:
            return nullptr;
    }
}

// The keys are fixed strings whatever the language is, in contrast to putStopReason, which words
// the same reasons through say. kNone leaves the switch and gives an empty string, not null.
const char* stopKey(StopReason reason) {
    switch (reason) {
        case StopReason::kNone:
            break;
        case StopReason::kNoImage:
            return "no image";
        case StopReason::kNoTrack:
            return "no track";
        case StopReason::kNoSector:
            return "no sector";
        case StopReason::kCountZero:
            return "count 0";
        case StopReason::kShortSector:
            return "short sector";
        case StopReason::kFileEnd:
            return "file end";
        case StopReason::kReadError:
            return "read error";
    }
    return "";
}

// kImageEnd shares the return after the switch, so the function has a result on every path and
// never gives null. As in stopKey, the keys do not change with the language.
const char* endKey(TrackEnd end) {
    switch (end) {
        case TrackEnd::kLastRecord:
            return "last record";
        case TrackEnd::kCut:
            return "cut";
        case TrackEnd::kFileEnd:
            return "file end";
        case TrackEnd::kReadError:
            return "read error";
        case TrackEnd::kNextTrack:
            return "next track";
        case TrackEnd::kImageEnd:
            break;
    }
    return "image end";
}

// What remark.a and remark.b hold depends on the kind, so each case passes on just the values its
// phrase takes. A new kind needs a case here, as there is no default: without one it would print
// nothing.
void putRemark(Output& out, const Remark& remark) {
    switch (remark.kind) {
        case RemarkKind::kDiskSizeBelowHeader:
            say(out, Say::kRemarkDiskSizeBelowHeader, {remark.a});
            break;
        case RemarkKind::kDiskSizeBeyondFile:
            say(out, Say::kRemarkDiskSizeBeyondFile, {remark.a});
            break;
        case RemarkKind::kTrackOffsetsOutside:
            say(out, Say::kRemarkTrackOffsetsOutside);
            break;
        case RemarkKind::kTrackOffsetsUnordered:
            say(out, Say::kRemarkTrackOffsetsUnordered);
            break;
        case RemarkKind::kUnknownHeaderBytes:
            say(out, Say::kRemarkUnknownHeaderBytes,
                {Arg::hex2(static_cast<unsigned>(remark.a)),
                 Arg::hex2(static_cast<unsigned>(remark.b))});
            break;
        case RemarkKind::kDataAfterLastImage:
            say(out, Say::kRemarkDataAfterLastImage, {remark.a, remark.b});
            break;
        case RemarkKind::kTooFewForHeader:
            // a and b are the ends of a range, both included, so b below a means that it holds
            // nothing: 0 to -1, for example. That gets the wording for an empty file instead of a
            // range that runs backwards.
            if (remark.b < remark.a) {
                say(out, Say::kRemarkEmptyFile);
                break;
            }
            say(out, Say::kRemarkTooFewForHeader, {remark.a, remark.b});
            break;
        case RemarkKind::kListingCut:
        case RemarkKind::kReadsCut:
            say(out, Say::kRemarkListingStops, {remark.a});
            // The message is put together from two or three phrases in a fixed order: where the
            // listing stops, the track if there is one, then the cause. A negative b means that no
            // track is named; 0 is a track and is printed.
            if (remark.b >= 0) say(out, Say::kRemarkListingStopsTrack, {remark.b});
            say(out, remark.kind == RemarkKind::kListingCut ? Say::kRemarkListingTooLarge
                                                            : Say::kRemarkReadsTooMany);
            break;
        case RemarkKind::kRepeatsHeader:
            say(out, Say::kRemarkRepeatsHeader);
            break;
        case RemarkKind::kNextInsideHeader:
            say(out, Say::kRemarkNextInsideHeader, {remark.a});
            break;
        case RemarkKind::kNextBackwards:
            say(out, Say::kRemarkNextBackwards, {remark.a});
            break;
        case RemarkKind::kChainEnds:
            say(out, Say::kRemarkChainEnds, {remark.a});
            break;
        case RemarkKind::kZeroHeader:
            say(out, Say::kRemarkZeroHeader);
            break;
        case RemarkKind::kOverlaps:
            say(out, Say::kRemarkOverlaps, {remark.a});
            break;
    }
}

void putStopReason(Output& out, const CutFacts& cut) {
    // The bytes of one sector of the cut's size: n = 1 gives 256 and n = 3 gives 1024. It is
    // worked out before the reason is looked at, so cut.entry must be set for every reason, kNone
    // included.
    const std::int32_t chunk = 128 << cut.entry->n;
    switch (cut.reason) {
        case StopReason::kNone:
            break;
        case StopReason::kNoImage:
            say(out, Say::kStopNoImage);
            break;
        case StopReason::kNoTrack:
            say(out, Say::kStopNoTrack, {cut.stop.trackIndex});
            break;
        case StopReason::kNoSector:
            say(out, Say::kStopNoSector);
            break;
        case StopReason::kCountZero:
            say(out, Say::kStopCountZero);
            break;
        case StopReason::kShortSector:
            say(out, Say::kStopShortSector, {Arg(cut.stopDataSize), chunk});
            break;
        case StopReason::kFileEnd:
            // A data size of 0 selects the wording for an end before the sector, where there is no
            // byte count to give.
            if (cut.stopDataSize == 0) {
                say(out, Say::kStopFileEndBefore);
                break;
            }
            // The bytes copied are set against the smaller of the record's data size and the cut's
            // sector size. With sectors of 256 bytes, a record of 512 is measured against 256 and
            // a record of 128 against 128.
            say(out, Say::kStopFileEndInside,
                {Arg(cut.stop.bytesCopied),
                 Arg(cut.stopDataSize < chunk ? cut.stopDataSize : chunk)});
            break;
        case StopReason::kReadError:
            say(out, Say::kStopReadError);
            break;
    }
}

void putWarning(Output& out, const Warning& warning) {
    const Record& record = warning.record;
    bool first = true;
    // Puts the separator before every item but the first. It has to be called once, directly
    // before each item, and only when that item is sure to be printed; otherwise a separator would
    // be left hanging or be missing.
    auto next = [&] {
        if (!first) say(out, Say::kListJoin);
        first = false;
    };
    if (record.status != 0) {
        next();
        if (const char* name = statusName(record.status)) {
            out.put(name);
        } else {
            say(out, Say::kWarnStatus, {Arg::hex2(record.status)});
        }
    }
    if (record.deleted == 0x10) {
        next();
        say(out, Say::kWarnDeletedMark);
    } else if (record.deleted != 0) {
        next();
        say(out, Say::kWarnDeletedOther, {Arg::hex2(record.deleted)});
    }
    if (record.density == 0x40) {
        next();
        say(out, Say::kWarnFm);
    } else if (record.density != 0) {
        next();
        say(out, Say::kWarnDensityOther, {Arg::hex2(record.density)});
    }
    // The status is tested a second time so that this remark comes after the deleted and density
    // items, not straight after the status itself.
    if (record.status != 0) {
        next();
        say(out, Say::kWarnMayBeWrong);
    }
    // A negative image means that there is no place to report. Image 0 is named by its track
    // alone; for a later image the number of the image is given as well.
    if (warning.area.image >= 0) {
        next();
        if (warning.area.image != 0) {
            say(out, Say::kWarnFoundInImageTrack, {warning.area.image, warning.area.track});
        } else {
            say(out, Say::kWarnFoundInTrack, {warning.area.track});
        }
    }
    if (warning.pastImageEnd) {
        next();
        say(out, Say::kWarnPastImageEnd);
    }
}

void putLayoutHint(Output& out, const Layout& layout, const CutEntry& entry) {
    // The R range as one argument: "1-18", or "1" for one sector.
    char range[24];
    // The buffer fits the longest range exactly: two values of 11 characters such as -2147483648,
    // the dash between them and the closing null make 24. `at` is shared by both calls of digits,
    // so the second number goes on where the first ended.
    std::size_t at = 0;
    auto digits = [&](std::int32_t value) {
        char reversed[12];
        std::size_t n = 0;
        // The magnitude is taken in unsigned arithmetic because the lowest 32-bit value has no
        // positive counterpart: negating it as a signed number would overflow, while here it
        // becomes 2147483648.
        std::uint32_t v =
            value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        // The digits come out lowest first, so they are collected in `reversed` and copied back to
        // front: 18 is stored as 8, 1. The body runs before the test so that 0 still yields one
        // digit.
        do {
            reversed[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        if (value < 0) range[at++] = '-';
        while (n > 0) range[at++] = reversed[--n];
    };
    digits(layout.firstR);
    if (layout.lastR != layout.firstR) {
        range[at++] = '-';
        digits(layout.lastR);
    }
    range[at] = '\0';
    // Both phrases get the same argument list. The sector size is computed for n up to 23 only,
    // where 128 << 23 is 1073741824; a larger n gives -1 instead of a shift that could run out of
    // range.
    say(out, layout.sectorsPerTrack == 1 ? Say::kHintLayoutOne : Say::kHintLayout,
        {Arg(layout.sectorsPerTrack), Arg(layout.n <= 23 ? std::int64_t{128} << layout.n : -1),
         Arg(layout.n), Arg(static_cast<const char*>(range)), Arg(128 << entry.n), Arg(entry.n)});
}

const char* verdictKey(Verdict verdict) {
    switch (verdict) {
        case Verdict::kComplete:
            return "complete";
        case Verdict::kIncomplete:
            return "incomplete";
        case Verdict::kNotWritten:
            break;
    }
    return "not written";
}

// The tests run from the worst outcome to the best and the first that holds decides: not written,
// stopped early, layout warnings, incomplete for another cause, all read. Moving one changes which
// cause is told when several hold.
void putVerdictText(Output& out, const CutFacts& cut) {
    if (cut.verdict == Verdict::kNotWritten) {
        // A refusal is tested before the reason, so it is what gets reported whatever the reason
        // says.
        if (cut.refused) {
            say(out, Say::kVerdictInputFile);
        } else if (cut.reason == StopReason::kReadError) {
            say(out, Say::kVerdictReadError);
        } else if (cut.reason == StopReason::kNoImage) {
            say(out, Say::kVerdictNoImage);
        } else {
            say(out, Say::kVerdictNoFirst);
        }
        return;
    }
    if (cut.reason != StopReason::kNone) {
        say(out, cut.sectorsWanted == 1 ? Say::kVerdictSomeOne : Say::kVerdictSome,
            {cut.sectorsRead, cut.sectorsWanted});
        // Sorts the fillers by origin. A negative source stands for zeros; any other is an index
        // into kCutTable, the cut whose bytes were left there.
        bool zero = false, left = false;
        for (int i = 0; i < cut.fillerCount; ++i) {
            if (cut.filler[i].source < 0) {
                zero = true;
            } else {
                left = true;
            }
        }
        // A file can be named only when a single filler accounts for the whole rest. With two or
        // more, even from one cut, the general wording is used.
        if (left && !zero && cut.fillerCount == 1) {
            say(out, Say::kRestLeftBy, {kCutTable[cut.filler[0].source].fileName});
        } else if (left) {
            say(out, zero ? Say::kRestLeftAndZero : Say::kRestLeft);
        } else {
            say(out, Say::kRestZero);
        }
        return;
    }
    if (cut.layoutWarningCount > 0) {
        say(out, Say::kVerdictLayout);
        return;
    }
    if (cut.verdict == Verdict::kIncomplete) {
        // One warning with a nonzero status is enough to choose the status wording. Without any,
        // the cut is incomplete for where its sectors were found.
        bool status = false;
        for (int i = 0; i < cut.warningCount; ++i)
            status = status || cut.warnings[i].record.status != 0;
        say(out, status ? Say::kVerdictStatus : Say::kVerdictElsewhere);
        return;
    }
    say(out, Say::kVerdictAll, {cut.sectorsWanted});
}

namespace {

// "R 6 to 8", or "R 6" for one.
void putRRange(Output& out, std::int32_t from, std::int32_t to) {
    if (to != from) {
        say(out, Say::kRRange, {from, to});
    } else {
        say(out, Say::kROne, {from});
    }
}

// "OP", "OP and CB", "OP, CB and ED".
void putNames(Output& out, const CutFacts (&cuts)[kCutCount], bool (*chosen)(const CutFacts&)) {
    // The names are counted first because the last separator differs from the others. With three
    // names, the one at 1 gets kListJoin and the one at 2 gets kLastJoin; with two, the one at 1
    // already gets kLastJoin. `chosen` runs twice for each cut and must answer the same both
    // times.
    int total = 0;
    for (const CutFacts& cut : cuts) total += chosen(cut) ? 1 : 0;
    int at = 0;
    for (const CutFacts& cut : cuts) {
        if (!chosen(cut)) continue;
        if (at > 0) say(out, at == total - 1 ? Say::kLastJoin : Say::kListJoin);
        out.put(cut.entry->fileName);
        ++at;
    }
}

// The names of the cuts that `chosen` picks, as one argument of a phrase.
struct Names {
    // Holds up to 31 bytes and the closing null; what does not fit is dropped by namesOf.
    char text[32];
};

Names namesOf(const CutFacts (&cuts)[kCutCount], bool (*chosen)(const CutFacts&)) {
    Names names = {};
    // The state of the callback below, which captures nothing and reaches it through the context
    // pointer. `length` carries on from one call to the next, so text that arrives in several
    // parts is joined.
    struct Fill {
        Names* names;
        std::size_t length;
    } fill = {&names, 0};
    Output text(
        [](void* context, const char* bytes, std::size_t length) {
            Fill& to = *static_cast<Fill*>(context);
            // Stops one byte short of the array. As `names` starts out all zero, that last byte
            // keeps the text terminated.
            for (std::size_t i = 0; i < length && to.length + 1 < sizeof to.names->text; ++i)
                to.names->text[to.length++] = bytes[i];
        },
        &fill);
    putNames(text, cuts, chosen);
    // Bytes that Output still holds must reach `names` before it is returned.
    text.flush();
    return names;
}

}  // namespace

void putLayoutWarning(Output& out, const LayoutWarning& warning, const CutEntry& entry) {
    say(out, Say::kLayoutHas);
    putRRange(out, warning.firstR, warning.lastR);
    say(out, Say::kLayoutTakes);
    // R 1 to 5 is what a cut takes, and the parts of the range on either side are named apart. For
    // 0 to 8, that is R 0 and R 6 to 8.
    const bool low = warning.firstR<1, high = warning.lastR> 5;
    if (low) putRRange(out, warning.firstR, 0);
    if (low && high) say(out, Say::kLastJoin);
    if (high) putRRange(out, 6, warning.lastR);
    // The singular needs exactly one sector left out: 0 to 5 and 1 to 6 qualify, but 0 to 6 leaves
    // out two, one on each side, which `low != high` rules out.
    const bool one = low != high && (low ? warning.firstR == 0 : warning.lastR == 6);
    say(out, one ? Say::kLayoutNotInOne : Say::kLayoutNotIn, {entry.fileName});
}

void putSummary(Output& out, const CutFacts (&cuts)[kCutCount], const Layout& layout) {
    int written = 0, incomplete = 0, noImage = 0;
    for (const CutFacts& cut : cuts) {
        written += cut.verdict != Verdict::kNotWritten ? 1 : 0;
        incomplete += cut.verdict == Verdict::kIncomplete ? 1 : 0;
        noImage += cut.reason == StopReason::kNoImage ? 1 : 0;
    }
    if (written == 0) {
        say(out, Say::kSummaryNothing);
        // The first cut's sector size stands for all the cuts in the comparison with the layout.
        const CutEntry& entry = *cuts[0].entry;
        if (noImage == kCutCount) {
            say(out, Say::kSummaryNoImage);
        } else if (layout.known && layout.n != entry.n && layout.n <= 23) {
            say(out, Say::kSummaryOtherSize,
                {Arg(std::int64_t{128} << layout.n), Arg(layout.sectorsPerTrack),
                 Arg(128 << entry.n)});
        } else {
            say(out, Say::kSummaryNoneFound);
        }
        return;
    }
    // These capture nothing, so that they convert to the plain function pointer that namesOf
    // takes.
    auto isWritten = [](const CutFacts& cut) { return cut.verdict != Verdict::kNotWritten; };
    auto isIncomplete = [](const CutFacts& cut) { return cut.verdict == Verdict::kIncomplete; };
    auto isNotWritten = [](const CutFacts& cut) { return cut.verdict == Verdict::kNotWritten; };
    if (written == kCutCount) {
        say(out, Say::kSummaryWritesAll);
    } else {
        // The Names object is a temporary that lives until the end of this statement, so its text
        // may be used during the call but not kept.
        say(out, Say::kSummaryWrites, {namesOf(cuts, isWritten).text});
    }
    if (incomplete == 0) {
        say(out, written == 1 ? Say::kSummaryCompleteOne : Say::kSummaryComplete);
    } else {
        say(out, incomplete == 1 ? Say::kSummaryIncompleteOne : Say::kSummaryIncomplete,
            {namesOf(cuts, isIncomplete).text});
    }
    if (written < kCutCount) {
        say(out, kCutCount - written == 1 ? Say::kSummaryNotWrittenOne : Say::kSummaryNotWritten,
            {namesOf(cuts, isNotWritten).text});
    }
}

void putImageInFile(Output& out, const ImageFacts& image) {
    // A negative count means that the number of bytes is not known, and nothing is said.
    if (image.bytesInFile < 0) return;
    // A disk size below the header's own size spans the header all the same:
    // the file holding that much is no image all in it.
    const bool belowHeader = image.extent != image.diskSize;
    if (!image.cutShort) {
        say(out, belowHeader ? Say::kImageBelowHeader : Say::kImageAllInFile);
        return;
    }
    // The count is set against the extent, not the disk size, since the two differ for an image
    // whose disk size is below its header.
    say(out, Say::kImageCutShort, {Arg(image.bytesInFile), Arg(image.extent)});
}

}  // namespace d88list
