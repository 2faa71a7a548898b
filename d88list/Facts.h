// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The facts of a D88 file, decided once, as plain values: the file, each
// image, each track and each of quorbel's cuts. The views (Views.h) only
// render them. The facts are gathered piece by piece, track by track, into
// fixed storage, so memory stays the same whatever the file holds.
#pragma once

#include <cstdint>

#include "CatalogueFacts.h"
#include "ImageHashes.h"
#include "d88/D88Reader.h"
#include "tool/Cut.h"
#include "tool/CutTable.h"

namespace d88list {

using Record = D88Reader::SectorRecord;

constexpr int kCutCount = static_cast<int>(sizeof kCutTable / sizeof kCutTable[0]);

// Records kept of one track: far more than any real track holds. A walk that
// goes on beyond them (headers that never end it) is cut there.
constexpr std::int32_t kMaxTrackRecords = 1024;

// A track of an image; image -1 for none.
struct TrackRef {
    std::int32_t image, track;
};

// A remark: a fact worth a sentence, with the numbers it needs. remarkText
// words it, the same for every view.
enum class RemarkKind {
    kDiskSizeBelowHeader,    // file: the first disk size `a` is below the header
    kDiskSizeBeyondFile,     // file: the first disk size `a` lies far beyond the file
    kTrackOffsetsOutside,    // file: track offsets of image 0 point outside it
    kTrackOffsetsUnordered,  // file: track offsets of image 0 are out of order
    kUnknownHeaderBytes,     // file: media type `a` and write-protect byte `b` of image 0
    kDataAfterLastImage,     // file: bytes `a` to `b` follow the 64th image
    kTooFewForHeader,        // file: bytes `a` to `b` follow the chain, too few for a header
    kListingCut,             // file: the listing stopped at image `a`, track `b`
    kReadsCut,               // file: so, before it would read past readBound
    kRepeatsHeader,          // image: disk size 0, every later image is this header again
    kNextInsideHeader,       // image: the next image starts at `a`, inside this header
    kNextBackwards,          // image: the next image starts at `a`, before this one
    kChainEnds,              // image: the next image would start at `a`, out of reach
    kZeroHeader,             // image: its header is all zero bytes
    kOverlaps,               // image: its extent overlaps image `a`'s: it is not hashed
};

// True for the remarks that say where the listing stopped.
constexpr bool stopsListing(RemarkKind kind) {
    return kind == RemarkKind::kListingCut || kind == RemarkKind::kReadsCut;
}

struct Remark {
    RemarkKind kind;
    std::int64_t a, b;
};

// The most common layout of an image's formatted tracks.
struct Layout {
    bool known;  // false for an image without formatted tracks
    std::int32_t sectorsPerTrack, n, firstR, lastR;
};

constexpr int kMaxFileRemarks = 8;

struct FileFacts {
    const char* path;
    // The image of the file at `path` that the listing takes as the whole
    // file (d88list --image, D88Reader::narrowToImage), as d88split writes
    // it; -1 for the whole file.
    std::int32_t ownImage;
    std::int64_t fileSize;  // as the system told it at open; -1 when it could not tell
    int sizeError;          // why it could not (an errno value); 0 when it could
    std::int32_t imageCount;
    bool looksLikeD88;
    int reasonCount;  // why it does not look like one; only when it does not
    Remark reasons[kMaxFileRemarks];
    int remarkCount;
    Remark remarks[kMaxFileRemarks];
    // With catalogues, a file of several images is hashed whole too (the
    // combined entries are such files): filled in after the images.
    bool wholeHashed;
    ImageHashes wholeHashes;
    CatalogueFacts catalogue;  // of the whole file; not consulted without hashes
};

constexpr int kMaxImageRemarks = 4;

struct ImageFacts {
    std::int32_t index;
    std::int64_t offset;
    std::int32_t sameAs;  // the earlier image that starts at the same offset, or -1;
                          // such an image has no other facts
    bool readable;        // false: its header could not be read when its turn came
    const char* name;     // as stored, in the reader; nameLength bytes
    std::int32_t nameLength;
    std::int32_t mediaType, writeProtect, diskSize;
    std::int64_t extent;       // the bytes it spans: diskSize, at least its header
    std::int64_t bytesInFile;  // of the extent; -1 when the file size is unknown
    std::int32_t overlaps;     // the first earlier image whose extent this one's
                               // overlaps (a chain that leads back), or -1
    bool cutShort;             // the file ends inside its extent
    int remarkCount;
    Remark remarks[kMaxImageRemarks];
    // Filled in after its tracks (ImageTracks::finish).
    Layout layout;
    // Filled in after its tracks too: the image's hashes, over the bytes the
    // file holds of its extent. Not hashed: an image that repeats an earlier
    // one, one whose header is gone, one that overlaps an earlier one (so
    // that no byte is hashed twice), and one whose bytes failed to read.
    bool hashed;
    ImageHashes hashes;
    CatalogueFacts catalogue;  // with catalogues, of a hashed image
};

// Why d88list's walk of a track ended.
enum class TrackEnd {
    kLastRecord,  // the header whose own count equals its position plus 1, data whole
    kCut,         // kMaxTrackRecords records
    kFileEnd,     // the file ends inside the track, its last record's data included
    kReadError,   // a read of the file failed
    kNextTrack,   // the walk reached where another track starts: those records are its
    kImageEnd,    // the walk reached the end of the image's extent
};

struct TrackFacts {
    std::int32_t index;
    std::int64_t offset;  // 0 for an absent track
    bool absent;          // its entry is 0 though tracks before and after it are
                          // present: a gap, with no records
    TrackRef sameAs;      // an earlier track that starts at the same offset; no records then
    bool beyondFile;      // it starts at or beyond the end of the file: no records
    bool unformatted;     // every record a header of count 0 and data size 0
    TrackEnd end;
    TrackRef nextTrack;  // for kNextTrack: the track whose start was reached
    std::int32_t count;  // records, in `records`
    const Record* records;
    // The data bytes that the file holds of the last record, where the
    // file's end cuts that record's data; -1 where it does not.
    std::int32_t cutByFileEnd;
};

// Why a cut's run did not deliver every sector it wants.
enum class StopReason {
    kNone,
    kNoImage,      // the file holds no image 0
    kNoTrack,      // image 0 has no such track
    kNoSector,     // the track's records end without that sector
    kCountZero,    // a header with sector count 0 ended the lookup at or before it
    kShortSector,  // the record's data size is below the chunk
    kFileEnd,      // the file ends before the sector's record or inside its data
    kReadError,    // a read of the file failed
};

// A sector of a run that the disk or the layout flags.
struct Warning {
    std::int32_t track;
    Record record;
    bool flagged;       // a status other than 0x00, a deleted mark or FM density
    TrackRef area;      // found where this track starts, not in its own track's records
    bool pastImageEnd;  // found beyond the end of image 0's extent
};

// A part of an output file that this run did not read: bytes `from` to `to`
// (inclusive, counted in the file) hold what an earlier cut's run left in
// the buffer (`source`, an index into kCutTable) or zero bytes (-1).
struct FillerPart {
    std::int32_t from, to;
    int source;
};

constexpr std::int32_t maxRunSectors() {
    std::int32_t most = 0;
    for (const CutEntry& entry : kCutTable) {
        const std::int32_t chunk = 128 << entry.n;
        const std::int32_t sectors = (entry.skip + entry.size + chunk - 1) / chunk;
        if (sectors > most) most = sectors;
    }
    return most;
}

// What a cut comes to, for the people who use its file.
enum class Verdict {
    kComplete,    // written, every sector of the run read as the disk holds it
    kIncomplete,  // written, but some of the file is not the disk's own bytes in order
    kNotWritten,  // quorbel writes no file: `reason` or `refused` says why
};

// A side that the run passed through and left after R 5, which holds
// sectors of the run's size code outside R 1 to 5: those are in no cut.
// firstR and lastR are the range of R found there.
struct LayoutWarning {
    std::int32_t track, n, firstR, lastR;
};

// One sector of a run as quorbel takes it: its track, its position among
// the track's records (-1 where the listing of the track did not reach it)
// and the bytes it gave the run.
struct RunSector {
    std::int32_t track, index, bytes;
};

struct CutFacts {
    const CutEntry* entry;
    Verdict verdict;
    std::int32_t sectorsWanted;  // the chunks of skip + size bytes
    std::int32_t sectorsRead;    // the chunks read in full
    std::int32_t bytesFromDisk;  // the file's bytes that this run read, the stopping
                                 // sector's part included
    std::int32_t stopBytes;      // of those, the bytes of the sector that stopped the run
    bool written;                // quorbel writes the file
    bool refused;                // quorbel refuses to: the name is the D88 file itself
    StopReason reason;           // kNone when the run was read whole
    D88Reader::RunStop stop;     // where the run stopped; its first sector for kNoImage
    std::int32_t stopDataSize;   // kShortSector, kFileEnd: the record's data size; else 0
    bool firstMissing;           // not even the first sector was found: the layout
                                 // hint applies
    // Where the records of the run's sectors lie in the file, in run order:
    // those read in full, then the stopping one where it was found.
    int sectorCount;
    std::int64_t sectorOffsets[maxRunSectors() + 1];
    RunSector sectors[maxRunSectors() + 1];
    int layoutWarningCount;
    LayoutWarning layoutWarnings[maxRunSectors() + 1];  // in run order, a side at a time
    int warningCount;
    Warning warnings[maxRunSectors() + 1];  // the run's sectors, the stopping one too
    int fillerCount;
    FillerPart filler[kCutCount + 1];  // the rest of the file, in order
};

// The most that a listing reads of a file of `fileSize` bytes, whatever its
// headers say: 3 times the file and 1 MiB, the hashes and open's reads of
// the chain's headers included. An honest file is read about once.
constexpr std::int64_t readBound(std::int64_t fileSize) {
    return 3 * fileSize + 1024 * 1024;
}

// Keeps the listing within readBound: it counts every byte that the file
// delivers, as the reader's read observer, and tells whether a step that
// may read so many more bytes still fits, with what the image's hasher has
// still to read. The steps that may read much (a track's walk, an image and
// its hashes) ask first, and are not taken when they might not fit.
class ReadBudget {
  public:
    // Counts from now on, for a file of `fileSize` bytes (-1: unknown, and
    // then nothing is bounded). The reader's own earlier reads (open's) are
    // taken at their most.
    void begin(D88Reader& reader, std::int64_t fileSize);
    // Hands every run from now on to `hasher` too, which has begun (fed) on
    // the selected image, first the bytes the reader holds; null: to none
    // (after the hasher's finish, whose reads are counted then).
    void feed(ImageHasher* hasher);
    // Counts `file`'s own reads too, and keeps room for what it has still
    // to read; null: none.
    void follow(const FileHasher* file) { file_ = file; }
    // Stops counting: the reader has no read observer any more.
    void end();
    // True when `count` more bytes read, on top of what the hasher has
    // still to read, stay within the bound.
    bool allows(std::int64_t count) const;
    // True when a walk of a track at `offset` in the file, bounded by
    // `limit`, fits: a walk reads forward from there, each byte at most once,
    // no header that starts at or past its limit, and never past the file's end.
    bool allowsWalk(std::int64_t offset, std::int64_t limit) const;
    // True when an image at `offset` in the file fits: its header read
    // again, and its hashes, at most the rest of the file.
    bool allowsImage(std::int64_t offset) const;
    // The bytes read since begin, the hashers' own reads included.
    std::int64_t bytesRead() const;

  private:
    static void observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                        std::int32_t count);
    D88Reader* reader_ = nullptr;
    ImageHasher* hasher_ = nullptr;
    const FileHasher* file_ = nullptr;
    bool handingOver_ = false;  // the runs are those the reader holds, not read now
    std::int64_t fileSize_ = -1;
    std::int64_t limit_ = -1;        // -1: none
    std::int64_t delivered_ = 0;     // of the reader's reads
    std::int64_t hashersOwn_ = 0;    // of finished hashers' own reads
    std::int64_t servedBefore_ = 0;  // the reader's bytes served again before begin
};

// Keeps the reader's error in `fileError` if that holds none yet, clears the
// reader's, and returns it: each step's failure is laid to that step, and the
// first of them is the one reported.
int takeFileError(D88Reader& reader, int& fileError);

// The file's own facts, image 0's header among them, and where every image
// and every track of the file starts, so that a walk knows where it meets
// another. Call before gatherImage and gatherCuts.
void gatherFile(D88Reader& reader, const char* path, FileFacts& facts);

// Image `index`: selects it and decides its header's facts. Call for the
// images in order: whether an image overlaps an earlier one is decided
// from the earlier ones' extents as they were gathered.
void gatherImage(D88Reader& reader, const FileFacts& file, std::int32_t index, ImageFacts& facts);

// The tracks of the selected image, one at a time, and the layout they add up to.
class ImageTracks {
  public:
    // A track is walked only where `budget` allows it.
    ImageTracks(D88Reader& reader, const FileFacts& file, const ImageFacts& image,
                const ReadBudget& budget);
    // The next track with a table entry that the reader accepts, or with
    // an entry of 0 between the first and the last of those (absent), into
    // `facts` (its records in storage of this class, valid until the next
    // call); false after the last, and before a track whose walk the budget
    // does not allow.
    bool next(TrackFacts& facts);
    // The track whose walk the budget did not allow, or -1.
    std::int32_t cutBefore() const { return cutBefore_; }
    // The image's most common track layout, from the tracks so far.
    Layout layout() const;

  private:
    D88Reader& reader_;
    const FileFacts& file_;
    const ImageFacts& image_;
    const ReadBudget& budget_;
    std::int32_t track_ = 0;
    std::int32_t firstPresent_ = 0, lastPresent_ = -1;  // of the table's accepted entries
    std::int32_t cutBefore_ = -1;
    int layoutCount_ = 0;
};

// quorbel's cuts, as runCut decides them, with what stopped each run and
// why, the warnings of their sectors, and the filler. Selects image 0 and
// sets the sector range 1 to 5. `fileError` holds the first read error so
// far (0 for none) and is kept up to date. `layout` is image 0's layout when
// a cut's first sector is missing (it then walks image 0's tracks, as far
// as `budget` allows; none when it does not allow them all).
void gatherCuts(D88Reader& reader, const FileFacts& file, CutFacts (&cuts)[kCutCount],
                Layout& layout, int& fileError, const ReadBudget& budget);

}  // namespace d88list
