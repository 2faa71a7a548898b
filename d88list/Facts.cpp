// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Facts.h"

#include <algorithm>
#include <cstring>

namespace d88list {

namespace {

using d88::kDiskHeaderSize;
using d88::kMaxImages;
using d88::kSectorHeaderSize;
using d88::kTrackCount;

// Where a track starts in the file. Sorted by offset, then in listing
// order, so that the first of an offset is the earliest track there.
struct Start {
    std::int64_t offset;
    std::int32_t image, track;
};
Start starts[kMaxImages * kTrackCount];
std::int32_t startCount = 0;

// Each image's start, as the enumeration found it, and its extent as its
// header was last read (-1 where it could not be).
std::int64_t imageStarts[kMaxImages];
std::int64_t imageExtents[kMaxImages];

// The windows that the cuts load, the one open left and those of the
// layout hint's walk of image 0, kept for the listing, which then reads none
// of their bytes again: room for a floppy disk's image of 2 MiB. Static
// storage that is touched only as far as it is used.
std::uint8_t keptLoads[2 * 1024 * 1024];

Record records[kMaxTrackRecords];
// The records of one side of a cut's run, listed apart from `records`, which
// may hold the track that a listing is at.
Record sideRecords[kMaxTrackRecords];

// The layouts of the tracks of one image so far, each with its count.
struct LayoutCount {
    Layout layout;
    std::int32_t count;
};
LayoutCount layouts[kTrackCount];

bool sameLayout(const Layout& a, const Layout& b) {
    return a.sectorsPerTrack == b.sectorsPerTrack && a.n == b.n && a.firstR == b.firstR &&
           a.lastR == b.lastR;
}

bool before(const Start& a, const Start& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.image != b.image) return a.image < b.image;
    return a.track < b.track;
}

// The first start at `offset` or after it.
const Start* firstStartFrom(std::int64_t offset) {
    return std::lower_bound(starts, starts + startCount, Start{offset, -1, -1}, before);
}

// The last start at `offset` or before it; null when there is none.
const Start* lastStartUpTo(std::int64_t offset) {
    const Start* after = std::upper_bound(starts, starts + startCount,
                                          Start{offset, kMaxImages, kTrackCount}, before);
    return after == starts ? nullptr : after - 1;
}

std::int64_t extentOf(std::int32_t diskSize) {
    return diskSize < kDiskHeaderSize ? kDiskHeaderSize : diskSize;
}

bool knownMedia(std::int32_t type) {
    return type == 0x00 || type == 0x10 || type == 0x20 || type == 0x30 || type == 0x40;
}

void addRemark(Remark* remarks, int& count, int room, RemarkKind kind, std::int64_t a = 0,
               std::int64_t b = 0) {
    if (count < room) remarks[count++] = {kind, a, b};
}

// What the selected image's header says of whether the file is a D88 file
// at all: each signal that no D88 writer gives, as a remark. Any single one
// of them a damaged or truncated D88 file can show.
int notD88Signals(const D88Reader& reader, std::int64_t fileSize, Remark* remarks, int& count) {
    int signals = 0;
    const std::int32_t diskSize = reader.getDiskSize();
    const std::int64_t size = fileSize < kDiskHeaderSize ? kDiskHeaderSize : fileSize;
    // Far beyond: more than any truncation of a floppy image explains.
    constexpr std::int64_t kFarBeyond = 4 * 1024 * 1024;
    if (diskSize < kDiskHeaderSize) {
        ++signals;
        addRemark(remarks, count, kMaxFileRemarks, RemarkKind::kDiskSizeBelowHeader, diskSize);
    } else if (fileSize >= 0 && diskSize > 8 * size && diskSize > size + kFarBeyond) {
        ++signals;
        addRemark(remarks, count, kMaxFileRemarks, RemarkKind::kDiskSizeBeyondFile, diskSize);
    }
    bool outside = false, unordered = false;
    std::int32_t last = 0;
    for (std::int32_t t = 0; t < kTrackCount; ++t) {
        const std::int32_t entry = reader.getTrackTableEntry(t);
        if (entry == 0) continue;
        if (entry < kDiskHeaderSize || entry > diskSize) outside = true;
        // Two tracks at one offset are in order: a writer may give an
        // empty track the offset of the one after it.
        if (entry < last) unordered = true;
        last = entry;
    }
    if (outside || unordered) {
        ++signals;
        addRemark(remarks, count, kMaxFileRemarks,
                  outside ? RemarkKind::kTrackOffsetsOutside : RemarkKind::kTrackOffsetsUnordered);
    }
    const std::int32_t protect = reader.getWriteProtect();
    if (!knownMedia(reader.getMediaType()) && protect != 0x00 && protect != 0x10) {
        ++signals;
        addRemark(remarks, count, kMaxFileRemarks, RemarkKind::kUnknownHeaderBytes,
                  reader.getMediaType(), protect);
    }
    return signals;
}

// Why a lookup that found nothing ended, told from the track's records as
// the lookup walks them: a count of 0, the end of the file, or the track's end.
StopReason missingReason(D88Reader& reader, const D88Reader::RunStop& stop, int& fileError) {
    D88Reader::TrackEnd end;
    const std::int32_t count = reader.listSectors(stop.trackIndex, records, kMaxTrackRecords, &end);
    if (takeFileError(reader, fileError) != 0) return StopReason::kReadError;
    for (std::int32_t i = 0; i < count; ++i) {
        if (records[i].sectorCount == 0) return StopReason::kCountZero;
        if (i == records[i].sectorCount - 1) return StopReason::kNoSector;
    }
    if (end == D88Reader::TrackEnd::kFileEnd) return StopReason::kFileEnd;
    if (end == D88Reader::TrackEnd::kReadError) return StopReason::kReadError;
    return StopReason::kNoSector;
}

}  // namespace

int takeFileError(D88Reader& reader, int& fileError) {
    const int error = reader.getFileError();
    if (fileError == 0) fileError = error;
    reader.clearFileError();
    return error;
}

void gatherFile(D88Reader& reader, const char* path, FileFacts& facts) {
    facts = FileFacts{};
    facts.path = path;
    facts.ownImage = -1;
    facts.fileSize = reader.getFileSize();
    facts.sizeError = reader.getFileSizeError();
    facts.imageCount = reader.getImageCount();
    facts.looksLikeD88 = true;
    startCount = 0;
    if (facts.imageCount == 0) {
        facts.looksLikeD88 = false;
        addRemark(facts.reasons, facts.reasonCount, kMaxFileRemarks, RemarkKind::kTooFewForHeader,
                  0, facts.fileSize - 1);
    }
    std::int64_t next = 0;
    for (std::int32_t image = 0; image < facts.imageCount; ++image) {
        imageStarts[image] = reader.getImageStart(image);
        imageExtents[image] = -1;
        if (!reader.selectImage(image)) continue;
        const std::int64_t offset = reader.getImageOffset();
        const std::int32_t diskSize = reader.getDiskSize();
        imageExtents[image] = extentOf(diskSize);
        next = offset + diskSize;
        if (image == 0 &&
            notD88Signals(reader, facts.fileSize, facts.reasons, facts.reasonCount) >= 2) {
            facts.looksLikeD88 = false;
        }
        // An image that starts where an earlier one did adds no track.
        bool repeat = false;
        for (std::int32_t earlier = 0; earlier < image && !repeat; ++earlier) {
            repeat = imageStarts[earlier] == offset;
        }
        if (repeat) continue;
        for (std::int32_t track = 0; track < kTrackCount; ++track) {
            const std::int64_t start = reader.getTrackOffset(track);
            if (start >= 0) starts[startCount++] = {start, image, track};
        }
    }
    if (facts.looksLikeD88) facts.reasonCount = 0;  // one signal alone is no reason
    std::sort(starts, starts + startCount, before);

    // What follows the chain's last image.
    const std::int64_t size = facts.fileSize;
    if (facts.imageCount == kMaxImages && size >= 0 && next > imageStarts[kMaxImages - 1] &&
        next < size) {
        addRemark(facts.remarks, facts.remarkCount, kMaxFileRemarks,
                  RemarkKind::kDataAfterLastImage, next, size - 1);
    } else if (facts.imageCount > 0 && facts.imageCount < kMaxImages && size >= 0 && next >= 0 &&
               next < size && size - next < kDiskHeaderSize) {
        addRemark(facts.remarks, facts.remarkCount, kMaxFileRemarks, RemarkKind::kTooFewForHeader,
                  next, size - 1);
    }
}

void gatherImage(D88Reader& reader, const FileFacts& file, std::int32_t index, ImageFacts& facts) {
    facts = ImageFacts{};
    facts.index = index;
    facts.sameAs = -1;
    facts.overlaps = -1;
    facts.offset = imageStarts[index];
    for (std::int32_t earlier = 0; earlier < index; ++earlier) {
        if (imageStarts[earlier] >= 0 && imageStarts[earlier] == imageStarts[index]) {
            facts.sameAs = earlier;
            return;
        }
    }
    // The file may have changed since it was opened, or fail to deliver.
    facts.readable = reader.selectImage(index);
    imageExtents[index] = -1;
    if (!facts.readable) return;
    facts.offset = reader.getImageOffset();
    facts.name = reader.getDiskName();
    facts.nameLength = static_cast<std::int32_t>(std::strlen(facts.name));
    facts.mediaType = reader.getMediaType();
    facts.writeProtect = reader.getWriteProtect();
    facts.diskSize = reader.getDiskSize();
    facts.extent = extentOf(facts.diskSize);
    imageExtents[index] = facts.extent;
    facts.bytesInFile = file.fileSize < 0 ? -1 : file.fileSize - facts.offset;
    if (facts.bytesInFile > facts.extent) facts.bytesInFile = facts.extent;
    if (file.fileSize >= 0 && facts.bytesInFile < 0) facts.bytesInFile = 0;
    facts.cutShort = facts.bytesInFile >= 0 && facts.bytesInFile < facts.extent;

    bool empty = facts.nameLength == 0 && facts.mediaType == 0 && facts.writeProtect == 0 &&
                 facts.diskSize == 0;
    for (std::int32_t t = 0; t < kTrackCount && empty; ++t) {
        empty = reader.getTrackTableEntry(t) == 0;
    }
    auto remark = [&](RemarkKind kind, std::int64_t a) {
        addRemark(facts.remarks, facts.remarkCount, kMaxImageRemarks, kind, a);
    };
    if (empty) remark(RemarkKind::kZeroHeader, 0);
    const bool later = index + 1 < file.imageCount;
    const std::int64_t next = facts.offset + facts.diskSize;
    if (facts.diskSize == 0) {
        if (later) remark(RemarkKind::kRepeatsHeader, next);
    } else if (facts.diskSize > 0 && facts.diskSize < kDiskHeaderSize) {
        if (later) remark(RemarkKind::kNextInsideHeader, next);
    } else if (facts.diskSize < 0) {
        // Only an offset below 0 ends the chain: one inside the file is the
        // next image's, were it not the 64th.
        remark(later || next >= 0 ? RemarkKind::kNextBackwards : RemarkKind::kChainEnds, next);
    } else if (!later && next > 0x7FFFFFFF) {
        remark(RemarkKind::kChainEnds, next);
    }
    // Only a chain that leads back makes two images share bytes: hashing
    // both would hash those bytes twice, and a chain of them the file many
    // times over. The earlier image keeps its hashes.
    for (std::int32_t earlier = 0; earlier < index && facts.overlaps < 0; ++earlier) {
        const std::int64_t start = imageStarts[earlier];
        if (imageExtents[earlier] < 0) continue;
        if (start < facts.offset + facts.extent && facts.offset < start + imageExtents[earlier]) {
            facts.overlaps = earlier;
        }
    }
    if (facts.overlaps >= 0) remark(RemarkKind::kOverlaps, facts.overlaps);
}

void ReadBudget::begin(D88Reader& reader, std::int64_t fileSize) {
    reader_ = &reader;
    hasher_ = nullptr;
    file_ = nullptr;
    fileSize_ = fileSize;
    limit_ = fileSize < 0 ? -1 : readBound(fileSize);
    // open read the chain's headers: the first into the reader's window,
    // each later one once more, unless the window held it.
    delivered_ = d88::FileStream::kWindowSize + std::int64_t{kMaxImages} * kDiskHeaderSize;
    hashersOwn_ = 0;
    servedBefore_ = reader.getBytesServedAgain();
    handingOver_ = true;
    reader.setReadObserver(&ReadBudget::observe, this);
    handingOver_ = false;
}

void ReadBudget::feed(ImageHasher* hasher) {
    if (hasher_ != nullptr) hashersOwn_ += hasher_->bytesReadItself();
    hasher_ = hasher;
    if (reader_ == nullptr || hasher == nullptr) return;
    // Set again, the observer is handed the bytes the reader holds: the
    // hasher's, not read now.
    handingOver_ = true;
    reader_->setReadObserver(&ReadBudget::observe, this);
    handingOver_ = false;
}

void ReadBudget::end() {
    feed(nullptr);
    if (reader_ != nullptr) {
        reader_->setReadObserver(nullptr, nullptr);
        // Counted once and for all, with no reader to ask any more.
        delivered_ -= reader_->getBytesServedAgain() - servedBefore_;
    }
    reader_ = nullptr;
}

void ReadBudget::observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                         std::int32_t count) {
    ReadBudget& budget = *static_cast<ReadBudget*>(context);
    if (!budget.handingOver_) budget.delivered_ += count;
    if (budget.hasher_ != nullptr) ImageHasher::observe(budget.hasher_, offset, bytes, count);
}

std::int64_t ReadBudget::bytesRead() const {
    // The bytes the reader served from the loads it kept were not read again.
    const std::int64_t served =
        reader_ != nullptr ? reader_->getBytesServedAgain() - servedBefore_ : 0;
    return delivered_ - served + hashersOwn_ +
           (hasher_ != nullptr ? hasher_->bytesReadItself() : 0) +
           (file_ != nullptr ? file_->bytesReadItself() : 0);
}

bool ReadBudget::allows(std::int64_t count) const {
    if (limit_ < 0) return true;
    const std::int64_t left = (hasher_ != nullptr ? hasher_->bytesLeft() : 0) +
                              (file_ != nullptr ? file_->bytesLeft() : 0);
    return bytesRead() + left + count <= limit_;
}

bool ReadBudget::allowsWalk(std::int64_t offset, std::int64_t limit) const {
    const std::int64_t end = limit < fileSize_ ? limit : fileSize_;
    return allows(offset < end ? end - offset + d88::kSectorHeaderSize : 0);
}

bool ReadBudget::allowsImage(std::int64_t offset) const {
    return allows(kDiskHeaderSize + (offset < fileSize_ ? fileSize_ - offset : 0));
}

ImageTracks::ImageTracks(D88Reader& reader, const FileFacts& file, const ImageFacts& image,
                         const ReadBudget& budget)
    : reader_(reader), file_(file), image_(image), budget_(budget) {
    for (std::int32_t t = 0; t < kTrackCount; ++t) {
        if (reader.getTrackOffset(t) < 0) continue;
        if (lastPresent_ < 0) firstPresent_ = t;
        lastPresent_ = t;
    }
}

bool ImageTracks::next(TrackFacts& facts) {
    using ReaderEnd = D88Reader::TrackEnd;
    for (; track_ < kTrackCount; ++track_) {
        const std::int64_t offset = reader_.getTrackOffset(track_);
        // A gap in the table is listed as one; the entries after the last
        // track are no gap.
        const bool absent = offset < 0 && reader_.getTrackTableEntry(track_) == 0 &&
                            track_ > firstPresent_ && track_ < lastPresent_;
        if (offset < 0 && !absent) continue;
        facts = TrackFacts{};
        facts.index = track_++;
        facts.offset = absent ? 0 : offset;
        facts.absent = absent;
        facts.sameAs = {-1, -1};
        facts.nextTrack = {-1, -1};
        facts.records = records;
        facts.end = TrackEnd::kLastRecord;
        facts.cutByFileEnd = -1;
        if (absent) return true;
        const Start* first = firstStartFrom(offset);
        if (first != starts + startCount && first->offset == offset &&
            (first->image != image_.index || first->track != facts.index)) {
            facts.sameAs = {first->image, first->track};
            return true;
        }
        if (file_.fileSize >= 0 && offset >= file_.fileSize) {
            facts.beyondFile = true;
            facts.end = TrackEnd::kFileEnd;
            return true;
        }
        // The walk reads records up to where another track or the image
        // ends: what lies beyond is theirs.
        const Start* after = firstStartFrom(offset + 1);
        const std::int64_t nextStart = after != starts + startCount ? after->offset : INT64_MAX;
        const std::int64_t imageEnd = image_.offset + image_.extent;
        const std::int64_t limit = nextStart < imageEnd ? nextStart : imageEnd;
        if (!budget_.allowsWalk(offset, limit)) {
            cutBefore_ = facts.index;
            track_ = kTrackCount;
            return false;
        }
        ReaderEnd end;
        facts.count = reader_.listSectors(facts.index, records, kMaxTrackRecords, &end, limit);
        switch (end) {
            case ReaderEnd::kLastRecord:
            case ReaderEnd::kNoTrack:
                facts.end = TrackEnd::kLastRecord;
                break;
            case ReaderEnd::kFull:
                facts.end = TrackEnd::kCut;
                break;
            case ReaderEnd::kFileEnd:
                facts.end = TrackEnd::kFileEnd;
                break;
            case ReaderEnd::kLimit:
                if (nextStart <= imageEnd) {
                    facts.end = TrackEnd::kNextTrack;
                    facts.nextTrack = {after->image, after->track};
                } else {
                    facts.end = TrackEnd::kImageEnd;
                }
                break;
            case ReaderEnd::kReadError:
                facts.end = TrackEnd::kReadError;
                break;
        }
        // Only the last record can run past the file's end: the walk ends there.
        if (facts.end == TrackEnd::kFileEnd && facts.count > 0 && file_.fileSize >= 0) {
            const Record& last = records[facts.count - 1];
            const std::int64_t data = last.offset + kSectorHeaderSize;
            if (data + last.dataSize > file_.fileSize) {
                facts.cutByFileEnd =
                    static_cast<std::int32_t>(data < file_.fileSize ? file_.fileSize - data : 0);
            }
        }
        facts.unformatted = facts.count > 0;
        Layout layout{true, facts.count, 0, 255, 0};
        for (std::int32_t i = 0; i < facts.count; ++i) {
            const Record& record = records[i];
            if (record.sectorCount != 0 || record.dataSize != 0) facts.unformatted = false;
            if (record.r < layout.firstR) layout.firstR = record.r;
            if (record.r > layout.lastR) layout.lastR = record.r;
        }
        if (facts.count > 0 && !facts.unformatted) {
            layout.n = records[0].n;
            int at = 0;
            while (at < layoutCount_ && !sameLayout(layouts[at].layout, layout)) ++at;
            if (at == layoutCount_) layouts[layoutCount_++] = {layout, 0};
            ++layouts[at].count;
        }
        return true;
    }
    return false;
}

Layout ImageTracks::layout() const {
    Layout most{false, 0, 0, 0, 0};
    std::int32_t mostCount = 0;
    for (int i = 0; i < layoutCount_; ++i) {
        if (layouts[i].count > mostCount) {
            most = layouts[i].layout;
            mostCount = layouts[i].count;
        }
    }
    return most;
}

namespace {

// Why the run of `cut` stopped, told truly from the reader's stop and the
// record where it stopped (into `found`, when there is one). The selection
// of image 0 has been made.
StopReason stopReasonOf(D88Reader& reader, const CutResult& result, CutFacts& cut, Record* found,
                        int& fileError) {
    using Status = D88Reader::SectorStatus;
    if (result.action == CutAction::kReadError) return StopReason::kReadError;
    switch (cut.stop.status) {
        case Status::kFound:
            return StopReason::kNone;
        case Status::kNoTrack:
            return StopReason::kNoTrack;
        case Status::kNoSector:
            return missingReason(reader, cut.stop, fileError);
        case Status::kShortSector:
            break;
        case Status::kReadError:
            return StopReason::kReadError;
    }
    // A record that is there but did not fill its chunk: stored short, or
    // cut off by the file's end.
    Record record{};
    const bool there = reader.findSector(cut.stop.trackIndex, cut.stop.c, cut.stop.h, cut.stop.r,
                                         cut.stop.n, &record) == Status::kFound;
    if (takeFileError(reader, fileError) != 0) return StopReason::kReadError;
    if (!there) return StopReason::kShortSector;
    *found = record;
    cut.stopDataSize = record.dataSize;
    // The run read no error, so a chunk that got fewer bytes than the
    // record holds for it met the file's end; the file's size need not be known.
    const std::int32_t chunk = 128 << cut.stop.n;
    if (cut.stop.bytesCopied < (record.dataSize < chunk ? record.dataSize : chunk)) {
        return StopReason::kFileEnd;
    }
    return StopReason::kShortSector;
}

// The track whose records sideRecords holds, and how many it holds.
std::int32_t sideTrack = -1;
std::int32_t sideCount = 0;

void listSide(D88Reader& reader, std::int32_t track) {
    if (track == sideTrack) return;
    sideTrack = track;
    sideCount = reader.listSectors(track, sideRecords, kMaxTrackRecords, nullptr);
}

// The k-th sector of the run, found as `record` on `track`: its position
// among the track's records, and the bytes it gave the run.
RunSector sideSector(D88Reader& reader, const CutFacts& cut, std::int32_t track,
                     const Record& record, std::int32_t k) {
    listSide(reader, track);
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < sideCount && index < 0; ++i) {
        if (sideRecords[i].offset == record.offset) index = i;
    }
    const std::int32_t chunk = 128 << cut.entry->n;
    const std::int32_t length = cut.entry->skip + cut.entry->size;
    std::int32_t bytes = length - k * chunk < chunk ? length - k * chunk : chunk;
    if (k >= cut.sectorsRead) bytes = cut.stop.bytesCopied;
    return {track, index, bytes};
}

// The run left `side` after its last sector: a sector of the run's size
// code there outside the sector range is in no file.
void addLayoutWarning(CutFacts& cut, std::int32_t side) {
    if (side != sideTrack) return;
    const std::int32_t n = cut.entry->n;
    std::int32_t firstR = 256, lastR = -1;
    for (std::int32_t i = 0; i < sideCount; ++i) {
        const Record& record = sideRecords[i];
        if (record.n != n || record.sectorCount == 0) continue;
        if (record.r < firstR) firstR = record.r;
        if (record.r > lastR) lastR = record.r;
    }
    if (lastR < 0 || (firstR >= kFirstSector && lastR <= kLastSector)) return;
    cut.layoutWarnings[cut.layoutWarningCount++] = {side, n, firstR, lastR};
}

// What the cut comes to: written or not, and whether every byte of a
// written file is the disk's own, in order. A deleted-data mark or FM
// leaves the bytes as they are; a status, a sector outside its own
// track's records or the image, filler and a layout that the run steps
// through differently do not.
Verdict verdictOf(const CutFacts& cut) {
    if (!cut.written) return Verdict::kNotWritten;
    if (cut.reason != StopReason::kNone || cut.layoutWarningCount > 0) return Verdict::kIncomplete;
    for (int i = 0; i < cut.warningCount; ++i) {
        const Warning& warning = cut.warnings[i];
        if (warning.record.status != 0 || warning.area.image >= 0 || warning.pastImageEnd) {
            return Verdict::kIncomplete;
        }
    }
    return Verdict::kComplete;
}

// The run's sectors whose bytes the file holds, the stopping one (`found`,
// when not null) too: where each lies, and a warning for each that the disk
// flags or that lies outside its own track's records.
void addSectors(D88Reader& reader, CutFacts& cut, const Record* found, std::int64_t imageEnd) {
    const CutEntry& entry = *cut.entry;
    std::int32_t track = entry.trackIndex, c = entry.c, h = entry.h, r = entry.r;
    const std::int32_t sectors = cut.sectorsRead + (found != nullptr ? 1 : 0);
    for (std::int32_t k = 0; k < sectors; ++k) {
        Record record{};
        if (k < cut.sectorsRead) {
            if (reader.findSector(track, c, h, r, entry.n, &record) !=
                D88Reader::SectorStatus::kFound) {
                return;
            }
        } else {
            record = *found;
        }
        cut.sectors[cut.sectorCount] = sideSector(reader, cut, track, record, k);
        cut.sectorOffsets[cut.sectorCount++] = record.offset;
        Warning warning{track, record, false, {-1, -1}, false};
        warning.flagged = record.status != 0 || record.deleted != 0 || record.density != 0;
        const Start* area = lastStartUpTo(record.offset);
        if (area != nullptr && area->offset > reader.getTrackOffset(track)) {
            warning.area = {area->image, area->track};
        }
        warning.pastImageEnd = record.offset >= imageEnd;
        if (warning.flagged || warning.area.image >= 0 || warning.pastImageEnd) {
            cut.warnings[cut.warningCount++] = warning;
        }
        const std::int32_t side = track;
        stepRun(track, c, h, r);
        if (k < cut.sectorsRead && track != side) addLayoutWarning(cut, side);
    }
}

// The rest of a written file: what the latest earlier run left in the buffer
// there, or zero bytes beyond every earlier run. `placed` holds the bytes
// that each run placed at the start of the buffer.
void addFiller(CutFacts& cut, int row, const std::int32_t (&placed)[kCutCount]) {
    const CutEntry& entry = *cut.entry;
    const std::int32_t end = entry.skip + entry.size;
    std::int32_t covered = entry.skip + cut.bytesFromDisk;
    for (int earlier = row - 1; earlier >= 0 && covered < end; --earlier) {
        if (placed[earlier] <= covered) continue;
        const std::int32_t upTo = placed[earlier] < end ? placed[earlier] : end;
        cut.filler[cut.fillerCount++] = {covered - entry.skip, upTo - entry.skip - 1, earlier};
        covered = upTo;
    }
    if (covered < end) {
        cut.filler[cut.fillerCount++] = {covered - entry.skip, end - entry.skip - 1, -1};
    }
}

}  // namespace

void gatherCuts(D88Reader& reader, const FileFacts& file, CutFacts (&cuts)[kCutCount],
                Layout& layout, int& fileError, const ReadBudget& budget) {
    takeFileError(reader, fileError);
    reader.keepLoads(keptLoads, sizeof keptLoads);
    const bool selected = reader.selectImage(0);
    const bool selectionFailedToRead = takeFileError(reader, fileError) != 0;
    reader.setSectorRange(kFirstSector, kLastSector);
    const std::int64_t imageEnd = selected ? imageStarts[0] + extentOf(reader.getDiskSize()) : 0;

    // The bytes of cutBuffer, from its start, that each run has placed there.
    std::int32_t placed[kCutCount] = {};
    bool anyMissing = false;
    sideTrack = -1;
    for (int row = 0; row < kCutCount; ++row) {
        const CutEntry& entry = kCutTable[row];
        CutFacts& cut = cuts[row];
        cut = CutFacts{};
        cut.entry = &entry;
        const std::int32_t length = entry.skip + entry.size;
        const std::int32_t chunk = 128 << entry.n;
        cut.sectorsWanted = (length + chunk - 1) / chunk;

        // quorbel's decision, from the shared routine.
        const CutResult result = runCut(reader, entry);
        if (fileError == 0) fileError = result.readError;
        cut.stop = result.stop;
        cut.sectorsRead = result.counted / chunk;
        placed[row] = result.placed;
        cut.written = result.action == CutAction::kWrite;
        cut.refused = result.action == CutAction::kInputFile;

        Record found{};
        found.offset = -1;
        if (!selected) {
            cut.reason = selectionFailedToRead ? StopReason::kReadError : StopReason::kNoImage;
        } else {
            cut.reason = stopReasonOf(reader, result, cut, &found, fileError);
        }
        // A stop with no sector of its own names the run's first.
        if (cut.reason != StopReason::kNone && cut.stop.status == D88Reader::SectorStatus::kFound) {
            cut.stop = {cut.stop.status, entry.trackIndex, entry.c, entry.h, entry.r, entry.n, 0};
        }
        cut.firstMissing = cut.sectorsRead == 0 && (cut.reason == StopReason::kNoTrack ||
                                                    cut.reason == StopReason::kNoSector);
        anyMissing = anyMissing || cut.firstMissing;

        const std::int32_t end = entry.skip + entry.size;
        auto inFile = [&](std::int32_t at) {
            const std::int32_t clamped = at < entry.skip ? entry.skip : at > end ? end : at;
            return clamped - entry.skip;
        };
        cut.bytesFromDisk = inFile(placed[row]);
        cut.stopBytes = cut.bytesFromDisk - inFile(result.counted);

        if (cut.reason != StopReason::kReadError) {
            addSectors(reader, cut, found.offset >= 0 ? &found : nullptr, imageEnd);
            // A read of d88list's own that fails is reported; quorbel's
            // decision stands.
            takeFileError(reader, fileError);
        }
        if (cut.written) addFiller(cut, row, placed);
        cut.verdict = verdictOf(cut);
    }

    layout = Layout{false, 0, 0, 0, 0};
    if (anyMissing && selected) {
        ImageFacts image;
        gatherImage(reader, file, 0, image);
        ImageTracks tracks(reader, file, image, budget);
        TrackFacts facts;
        // Past what the store can keep for the listing, the walk reads the
        // headers alone: the listing reads the data, once.
        do {
            if (!reader.hasRoomToKeepLoads()) reader.setLoads(D88Reader::Loads::kHeaders);
        } while (tracks.next(facts));
        // A hint from some of the tracks could mislead: none, then.
        if (tracks.cutBefore() < 0) layout = tracks.layout();
        takeFileError(reader, fileError);
    }
    reader.setLoads(D88Reader::Loads::kWindow);
    reader.stopKeepingLoads();
}

}  // namespace d88list
