// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Words.h"

namespace d88list {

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

const char* statusName(std::uint8_t status) {
    switch (status) {
        case 0x10:
            return "deleted data";
        case 0xA0:
            return "ID CRC error";
        case 0xB0:
            return "data CRC error";
        case 0xE0:
            return "no address mark";
        case 0xF0:
            return "no data mark";
        default:
            return nullptr;
    }
}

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

void putRemark(Output& out, const Remark& remark) {
    switch (remark.kind) {
        case RemarkKind::kDiskSizeBelowHeader:
            out.put("the first disk size, ");
            out.putNumber(remark.a);
            out.put(", is below the size of its own 688-byte header");
            break;
        case RemarkKind::kDiskSizeBeyondFile:
            out.put("the first disk size, ");
            out.putNumber(remark.a);
            out.put(", lies far beyond the end of the file");
            break;
        case RemarkKind::kTrackOffsetsOutside:
            out.put("image 0's track offsets point outside the image");
            break;
        case RemarkKind::kTrackOffsetsUnordered:
            out.put("image 0's track offsets are out of order");
            break;
        case RemarkKind::kUnknownHeaderBytes:
            out.put("its media type 0x");
            out.putHex2(static_cast<unsigned>(remark.a));
            out.put(" and write-protect byte 0x");
            out.putHex2(static_cast<unsigned>(remark.b));
            out.put(" are none that a D88 writer sets");
            break;
        case RemarkKind::kDataAfterLastImage:
            out.put("bytes ");
            out.putNumber(remark.a);
            out.put(" to ");
            out.putNumber(remark.b);
            out.put(" follow the 64th image and are not read: a D88 file holds at most 64 images");
            break;
        case RemarkKind::kTooFewForHeader:
            if (remark.b < remark.a) {
                out.put("the file is empty: it holds no 688-byte disk header");
                break;
            }
            out.put("bytes ");
            out.putNumber(remark.a);
            out.put(" to ");
            out.putNumber(remark.b);
            out.put(" are too few for a 688-byte disk header and are not read");
            break;
        case RemarkKind::kListingCut:
        case RemarkKind::kReadsCut:
            out.put("the listing stops before image ");
            out.putNumber(remark.a);
            if (remark.b >= 0) {
                out.put(" track ");
                out.putNumber(remark.b);
            }
            out.put(remark.kind == RemarkKind::kListingCut
                        ? ": it would grow too large for the file"
                        : ": it would read the file more than 3 times over");
            break;
        case RemarkKind::kRepeatsHeader:
            out.put("disk size 0: every later image starts at this same header");
            break;
        case RemarkKind::kNextInsideHeader:
            out.put("the next image starts inside this header, at offset ");
            out.putNumber(remark.a);
            break;
        case RemarkKind::kNextBackwards:
            out.put("the disk size is negative: the next image starts back at offset ");
            out.putNumber(remark.a);
            break;
        case RemarkKind::kChainEnds:
            out.put("the chain ends here: the next image would start at offset ");
            out.putNumber(remark.a);
            out.put(", out of reach");
            break;
        case RemarkKind::kZeroHeader:
            out.put("its header is zero bytes, with no name, size or track: padding, not a disk");
            break;
        case RemarkKind::kOverlaps:
            out.put("its bytes overlap image ");
            out.putNumber(remark.a);
            out.put("; no hashes of its own");
            break;
    }
}

void putStopReason(Output& out, const CutFacts& cut) {
    const std::int32_t chunk = 128 << cut.entry->n;
    switch (cut.reason) {
        case StopReason::kNone:
            break;
        case StopReason::kNoImage:
            out.put("the file holds no image");
            break;
        case StopReason::kNoTrack:
            out.put("image 0 has no track ");
            out.putNumber(cut.stop.trackIndex);
            break;
        case StopReason::kNoSector:
            out.put("no such sector on the track");
            break;
        case StopReason::kCountZero:
            out.put("a header with sector count 0 ends the lookup at or before it");
            break;
        case StopReason::kShortSector:
            out.put("the sector holds ");
            out.putNumber(cut.stopDataSize);
            out.put(" bytes, fewer than ");
            out.putNumber(chunk);
            break;
        case StopReason::kFileEnd:
            if (cut.stopDataSize == 0) {
                out.put("the file ends before this sector's record");
                break;
            }
            out.put("the file ends inside this sector (");
            out.putNumber(cut.stop.bytesCopied);
            out.put(" of ");
            out.putNumber(cut.stopDataSize < chunk ? cut.stopDataSize : chunk);
            out.put(" bytes)");
            break;
        case StopReason::kReadError:
            out.put("a read of the file failed");
            break;
    }
}

void putWarning(Output& out, const Warning& warning) {
    const Record& record = warning.record;
    const char* separator = "";
    auto say = [&](const char* text) {
        out.put(separator);
        out.put(text);
        separator = ", ";
    };
    if (record.status != 0) {
        if (const char* name = statusName(record.status)) {
            say(name);
        } else {
            say("status 0x");
            out.putHex2(record.status);
        }
    }
    if (record.deleted == 0x10) {
        say("a deleted-data mark");
    } else if (record.deleted != 0) {
        say("deleted mark 0x");
        out.putHex2(record.deleted);
    }
    if (record.density == 0x40) {
        say("FM (single density)");
    } else if (record.density != 0) {
        say("density 0x");
        out.putHex2(record.density);
    }
    if (record.status != 0) say("its bytes may be wrong");
    if (warning.area.image >= 0) {
        say("found in the area of ");
        if (warning.area.image != 0) {
            out.put("image ");
            out.putNumber(warning.area.image);
            out.put("'s ");
        }
        out.put("track ");
        out.putNumber(warning.area.track);
    }
    if (warning.pastImageEnd) say("found past the end of image 0");
}

void putLayoutHint(Output& out, const Layout& layout, const CutEntry& entry) {
    out.put("this image's tracks hold ");
    out.putNumber(layout.sectorsPerTrack);
    out.put(layout.sectorsPerTrack == 1 ? " sector of " : " sectors of ");
    out.putNumber(layout.n <= 23 ? std::int64_t{128} << layout.n : -1);
    out.put(" bytes (N ");
    out.putNumber(layout.n);
    out.put(", R ");
    out.putNumber(layout.firstR);
    if (layout.lastR != layout.firstR) {
        out.put('-');
        out.putNumber(layout.lastR);
    }
    out.put("); quorbel reads ");
    out.putNumber(128 << entry.n);
    out.put("-byte sectors (N ");
    out.putNumber(entry.n);
    out.put("), R 1 to 5");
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

void putVerdictText(Output& out, const CutFacts& cut) {
    if (cut.verdict == Verdict::kNotWritten) {
        if (cut.refused) {
            out.put("the name is the D88 file itself");
        } else if (cut.reason == StopReason::kReadError) {
            out.put("a read of the D88 file failed");
        } else if (cut.reason == StopReason::kNoImage) {
            out.put("the file holds no disk image");
        } else {
            out.put("its first sector is not on the disk");
        }
        return;
    }
    if (cut.reason != StopReason::kNone) {
        out.putNumber(cut.sectorsRead);
        out.put(" of ");
        out.putNumber(cut.sectorsWanted);
        out.put(cut.sectorsWanted == 1 ? " sector on the disk, the rest "
                                       : " sectors on the disk, the rest ");
        bool zero = false, left = false;
        for (int i = 0; i < cut.fillerCount; ++i) {
            if (cut.filler[i].source < 0) {
                zero = true;
            } else {
                left = true;
            }
        }
        if (left && !zero && cut.fillerCount == 1) {
            out.put("left over from ");
            out.put(kCutTable[cut.filler[0].source].fileName);
        } else if (left) {
            out.put(zero ? "left over from earlier files and zero bytes"
                         : "left over from earlier files");
        } else {
            out.put("zero bytes");
        }
        return;
    }
    if (cut.layoutWarningCount > 0) {
        out.put("the disk has more sectors on a side than quorbel takes");
        return;
    }
    if (cut.verdict == Verdict::kIncomplete) {
        bool status = false;
        for (int i = 0; i < cut.warningCount; ++i)
            status = status || cut.warnings[i].record.status != 0;
        out.put(status ? "a sector's status says its bytes may be wrong"
                       : "a sector was found outside its own track");
        return;
    }
    out.put("all ");
    out.putNumber(cut.sectorsWanted);
    out.put(" sectors are on the disk");
}

namespace {

// "R 6 to 8", or "R 6" for one.
void putRRange(Output& out, std::int32_t from, std::int32_t to) {
    out.put("R ");
    out.putNumber(from);
    if (to != from) {
        out.put(" to ");
        out.putNumber(to);
    }
}

// "OP", "OP and CB", "OP, CB and ED".
void putNames(Output& out, const CutFacts (&cuts)[kCutCount], bool (*chosen)(const CutFacts&)) {
    int total = 0;
    for (const CutFacts& cut : cuts) total += chosen(cut) ? 1 : 0;
    int at = 0;
    for (const CutFacts& cut : cuts) {
        if (!chosen(cut)) continue;
        if (at > 0) out.put(at == total - 1 ? " and " : ", ");
        out.put(cut.entry->fileName);
        ++at;
    }
}

}  // namespace

void putLayoutWarning(Output& out, const LayoutWarning& warning, const CutEntry& entry) {
    out.put("this disk has sectors ");
    putRRange(out, warning.firstR, warning.lastR);
    out.put(" on each side; quorbel takes R 1 to 5 and goes on to the next side, so ");
    const bool low = warning.firstR<1, high = warning.lastR> 5;
    if (low) putRRange(out, warning.firstR, 0);
    if (low && high) out.put(" and ");
    if (high) putRRange(out, 6, warning.lastR);
    const bool one = low != high && (low ? warning.firstR == 0 : warning.lastR == 6);
    out.put(one ? " is not in " : " are not in ");
    out.put(entry.fileName);
}

void putSummary(Output& out, const CutFacts (&cuts)[kCutCount], const Layout& layout) {
    int written = 0, incomplete = 0, noImage = 0;
    for (const CutFacts& cut : cuts) {
        written += cut.verdict != Verdict::kNotWritten ? 1 : 0;
        incomplete += cut.verdict == Verdict::kIncomplete ? 1 : 0;
        noImage += cut.reason == StopReason::kNoImage ? 1 : 0;
    }
    if (written == 0) {
        out.put("Nothing to write: ");
        const CutEntry& entry = *cuts[0].entry;
        if (noImage == kCutCount) {
            out.put("the file holds no disk image.");
        } else if (layout.known && layout.n != entry.n && layout.n <= 23) {
            out.put("this disk has ");
            out.putNumber(std::int64_t{128} << layout.n);
            out.put("-byte sectors (");
            out.putNumber(layout.sectorsPerTrack);
            out.put(" per track); quorbel needs ");
            out.putNumber(128 << entry.n);
            out.put("-byte sectors R 1 to 5.");
        } else {
            out.put("quorbel finds none of its three files on this disk.");
        }
        return;
    }
    out.put("quorbel writes ");
    if (written == kCutCount) {
        out.put("all three files from this disk");
    } else {
        putNames(out, cuts,
                 [](const CutFacts& cut) { return cut.verdict != Verdict::kNotWritten; });
    }
    if (incomplete == 0) {
        out.put(", complete.");
    } else {
        out.put("; ");
        putNames(out, cuts,
                 [](const CutFacts& cut) { return cut.verdict == Verdict::kIncomplete; });
        out.put(incomplete == 1 ? " is incomplete." : " are incomplete.");
    }
    if (written < kCutCount) {
        out.put(' ');
        putNames(out, cuts,
                 [](const CutFacts& cut) { return cut.verdict == Verdict::kNotWritten; });
        out.put(kCutCount - written == 1 ? " is not written." : " are not written.");
    }
}

void putImageInFile(Output& out, const ImageFacts& image) {
    if (image.bytesInFile < 0) return;
    // A disk size below the header's own size spans the header all the same:
    // the file holding that much is no image all in it.
    const bool belowHeader = image.extent != image.diskSize;
    if (image.bytesInFile == image.extent) {
        out.put(belowHeader ? ", below its own header; the header is in the file"
                            : ", all in the file");
        return;
    }
    out.put(", cut short: ");
    out.putNumber(image.bytesInFile);
    out.put(" of ");
    out.putNumber(image.extent);
    out.put(" bytes in the file");
}

}  // namespace d88list
