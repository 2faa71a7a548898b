// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// D88Reader: reads the disk images of a D88 file. It enumerates the images the
// file holds, selects one, finds a sector by its ID inside a track, reads runs
// of sectors across track sides and lists a track's sector records.
//
// A reader never writes to the file, allocates nothing and reports failure
// only through its results: false, or a byte count that is short or 0. Every
// operation that reads the file reads at offsets of its own. A short result
// does not say why; getFileError tells a file that failed to deliver its
// bytes apart from one that does not hold them. The file's length is asked
// for once, at open: a read that comes up short below it has failed, and
// one at it has met the end of the file.
#pragma once

#include <cstdint>

#include "D88Format.h"
#include "FileStream.h"
#include "LittleEndian.h"

class D88Reader {
  public:
    // What a lookup found, or why it found nothing; for a run, why it stopped.
    enum class SectorStatus {
        kFound,        // the sector is there (a run: every chunk was read in full)
        kNoTrack,      // no file open, a track index outside 0 to 163, no such
                       // track in the selected image, or its offset outside the image
        kNoSector,     // the track's records (or the file) ended before one with that ID
        kShortSector,  // a run only: the sector holds, or the file delivers, fewer
                       // bytes than the chunk
        kReadError,    // the file failed to deliver bytes (getFileError tells why)
    };

    // One sector record as stored: every field of its 16-byte header that the
    // format defines, and where it lies in the file.
    struct SectorRecord {
        std::uint8_t c, h, r, n;   // the sector ID
        std::int32_t sectorCount;  // the records in this track, as this header says
        std::uint8_t density;      // 0x00 double density (MFM), 0x40 single (FM)
        std::uint8_t deleted;      // 0x10 for a deleted-data address mark, else 0x00
        std::uint8_t status;       // the controller's result: 0x00 normal, 0xB0 data CRC error, ...
        std::int32_t dataSize;     // the data bytes that follow the header
        std::int64_t offset;       // of the header from the start of the file; the data
                                   // follows at offset + kSectorHeaderSize
    };

    // Why a track listing ended.
    enum class TrackEnd {
        kLastRecord,  // after the header whose own sectorCount equals its position plus
                      // 1, with all its data in the file; this wins over kFull when
                      // the destination has room for exactly that many records
        kFull,        // the destination was full: the track may go on
        kFileEnd,     // the file ends inside the track: inside a header, or inside
                      // the data of the record that would have been the last, or
                      // of the last record before the limit
        kLimit,       // the next record would start at or past the limit that the
                      // caller gave, and the file holds the data of those before it
        kReadError,   // a read of the file failed
        kNoTrack,     // nothing was listed: kNoTrack of SectorStatus
    };

    // Where and why a run of readSectors stopped.
    struct RunStop {
        SectorStatus status;  // kFound when the whole run was read, and for a length of 0
                              // or less (nothing to read); the fields below are then 0
        std::int32_t trackIndex, c, h, r, n;  // the sector that did not deliver a full chunk
        std::int32_t bytesCopied;             // of its bytes, placed in dest after the counted ones
    };

    // The reason getFileError gives for a path that opens but is no file to
    // read (a pipe, a socket, a terminal, a character device); not an errno
    // value, so strerror has no text for it.
    static constexpr int kNotAFile = d88::SystemFile::kNotAFile;
    // The reason getFileError gives for a read that came up short below the
    // length the file had at open: the file has grown shorter since. Not an
    // errno value either.
    static constexpr int kFileShrank = d88::FileStream::kFileShrank;
    // The text of a reason that getFileError or getFileSizeError gives: the
    // system's (strerror) for an errno value, the reader's own for
    // kNotAFile and kFileShrank, "unknown error" for 0.
    static const char* errorText(int error);
    // The limit of listSectors that limits nothing.
    static constexpr std::int64_t kNoLimit = d88::FileStream::kNoLimit;

    // Closed, nothing selected, sector range 1 to 16.
    D88Reader();
    // Closes the file if one is open.
    ~D88Reader() = default;
    D88Reader(const D88Reader&) = delete;
    D88Reader& operator=(const D88Reader&) = delete;

    // Opens the D88 file at `path` (UTF-8 on Windows) for reading and
    // enumerates its images (headers only; at most kMaxImages). A file
    // already open is closed first, and the file error is cleared. The open
    // never waits, and only a regular file or a block device is read.
    // Returns false when the file cannot be opened, is anything else (a
    // directory, a named pipe, a character device), or its first header
    // cannot be read as a file's bytes; the reader is then closed and
    // getFileError gives the reason. Returns true otherwise, also when the
    // file holds no complete header, and also when a read failed after at
    // least one complete header: the chain ends there and getFileError is
    // set. Does not select an image: the previous selection stays in place
    // until selectImage. A null `path` closes the reader and returns true.
    bool open(const char* path);

    // Makes image `imageIndex`'s extent the whole file, as d88split writes
    // it to a file of its own: from the image's start for its diskSize (at
    // least its header, a disk size of 0, below the header or negative
    // spanning the header alone), cut short where the file ends. From then
    // on every offset counts from the image's start, getFileSize gives the
    // bytes the file holds of the extent (-1 where the file's length is
    // unknown), no byte outside the extent is read, and the images are
    // enumerated again inside it, as open does; nothing is selected, and
    // the loads kept (keepLoads) are forgotten. What the
    // reader then gives is what it gives for that file of its own, so that
    // quorbel's cuts of image N can be told without writing it. Another
    // call narrows inside the extent in place; open and close make the
    // reader the whole file again. Returns false, changing nothing, when no
    // file is open, the index is outside 0 to imageCount - 1 or the image's
    // header cannot be read in full (getFileError tells of a failed read).
    bool narrowToImage(std::int32_t imageIndex);

    // Closes the file if one is open; imageCount becomes 0, and mediaType and
    // the write-protect byte -1. The selection's other fields and the sector
    // range stay.
    void close();

    // Makes image `imageIndex` the selected image: loads its track table,
    // size, media type, write-protect byte and name. Returns false, changing
    // nothing, when no file is open; returns false after clearing the
    // selection when the index is outside 0 to imageCount - 1 or its header
    // cannot be read in full: a read failed (getFileError tells why), or the
    // file, whose length is unknown, now ends inside it.
    bool selectImage(std::int32_t imageIndex);

    // Sets the numbers of the first and last sector of a track side, used by
    // readSectors when a run moves on to the next side. The values are stored
    // as given, without any check of either or of their order.
    void setSectorRange(std::int32_t first, std::int32_t last);

    // Looks in track `trackIndex` of the selected image for the first sector
    // record whose ID is (c, h, r, n), walking the records in stored order as
    // readSector does: a header with a sectorCount of 0 ends the walk and
    // never matches, even when its ID is the one sought; the header whose own
    // count equals its position plus 1 ends it too. Returns
    // kFound and fills `*found` (when not null) with the record; otherwise
    // kNoTrack, kNoSector or kReadError, and `*found` is left as it was.
    // Reads headers only, never sector data.
    SectorStatus findSector(std::int32_t trackIndex, std::int32_t c, std::int32_t h, std::int32_t r,
                            std::int32_t n, SectorRecord* found);

    // Looks in track `trackIndex` of the selected image for the first sector
    // whose ID is (c, h, r, n), as findSector does, and copies up to
    // `maxLength` bytes of its data to `dest`. Returns the number of bytes
    // copied: the sector's dataSize lowered to maxLength, or fewer where the
    // file ends inside the data. 0 when no file is open, the track is missing
    // or out of range, the track holds no such sector, or maxLength is 0 or
    // negative.
    std::int32_t readSector(std::int32_t trackIndex, std::int32_t c, std::int32_t h, std::int32_t r,
                            std::int32_t n, std::uint8_t* dest, std::int32_t maxLength);

    // Reads `length` bytes of consecutive sectors of size code `n` into
    // `dest`, starting at sector (c, h, r, n) of track `trackIndex`, in chunks
    // of 128 << n bytes. After the side's last sector the run goes on at the
    // first sector of the next side: the track index goes up by 1 and H flips
    // (C goes up after H 1). Returns `length` when the whole run was read,
    // otherwise the bytes of the chunks read in full before the first that
    // failed; the failed chunk's bytes stay in `dest` uncounted. 0 when
    // `length` is 0 or less or `n` lies outside 0 to 23. When `stop` is not
    // null it tells which sector ended the run and why (kNoSector for a size
    // code outside 0 to 23), or kFound when the run was read whole.
    std::int32_t readSectors(std::int32_t trackIndex, std::int32_t c, std::int32_t h,
                             std::int32_t r, std::int32_t n, std::uint8_t* dest,
                             std::int32_t length, RunStop* stop = nullptr);

    // Writes the sector IDs (C, H, R, N: 4 bytes each, as stored) of track
    // `trackIndex` of the selected image to `dest`, in stored order, never a
    // partial entry and never more than `maxLength` bytes. The listing ends
    // after the header whose own sectorCount equals its position plus 1, when
    // `dest` is full, or where the file ends. Returns the number of bytes
    // written, a multiple of 4; 0 on the failures of readSector.
    std::int32_t listSectorIds(std::int32_t trackIndex, std::uint8_t* dest, std::int32_t maxLength);

    // Walks track `trackIndex` of the selected image as listSectorIds does
    // and writes one SectorRecord per header visited to `dest`, at most
    // `maxCount` of them, in stored order. Returns the number written; when
    // `end` is not null it tells why the listing ended (kNoTrack when it
    // wrote nothing because the track cannot be read). Reads headers only.
    //
    // `limit`, a position in the file, is where the records of another
    // track, or the end of the image, begin: the walk reads no header that
    // starts at or past it, and no byte past it but the rest of a header
    // that starts before it, so that a walk costs at most the bytes from the
    // track's start to the limit. Reaching it ends the listing with kLimit
    // (kFileEnd where the file does not hold the data of the record before
    // it), unless that record's own count makes it the last (kLastRecord).
    // Where the file's length is unknown, telling whether it holds a
    // record's data takes a read of its last byte, which may lie past the
    // limit.
    std::int32_t listSectors(std::int32_t trackIndex, SectorRecord* dest, std::int32_t maxCount,
                             TrackEnd* end, std::int64_t limit = kNoLimit);

    // How the operations above load the file. kWindow fills the reader's
    // window at each load, so that a track and the tracks beside it come
    // in one read. kHeaders loads only the bytes each step asks for, so
    // that a walk reads a track's 16-byte headers one at a time and nothing
    // of the data between them: for a caller that wants the headers again
    // and leaves the data to a later walk. Either way the bytes the window
    // already holds are served from it. kWindow until set; the setting
    // stays across open and close.
    enum class Loads { kWindow, kHeaders };
    void setLoads(Loads loads) { file.loadOnlyWhatIsAsked(loads == Loads::kHeaders); }

    // Keeps the loads of the window for later in `store`, `capacity` bytes
    // that live while the file stays open or until keepLoads again: the
    // window's bytes now, and each load of the window from now on while the
    // store has room (d88::FileStream::kMaxKeptLoads of them at most). A
    // later load that starts inside a kept one takes its bytes from there
    // rather than from the file, and the read observer is told of them all
    // the same. For a caller that looks at a few places first and then
    // walks the whole file: no byte is read twice. A null store forgets
    // them; open and close do too.
    void keepLoads(std::uint8_t* store, std::int32_t capacity) { file.keepLoads(store, capacity); }
    // Keeps no further loads; those kept are still served.
    void stopKeepingLoads() { file.stopKeeping(); }
    // True while the reader keeps its loads and has room for another window.
    bool hasRoomToKeepLoads() const { return file.hasRoomToKeep(); }
    // The bytes served from kept loads since open: the read observer was
    // told of them, but the file was not read for them.
    std::int64_t getBytesServedAgain() const { return file.bytesServedAgain(); }

    // Where image `imageIndex` of the chain starts in the file, as open found
    // it; -1 for an index outside 0 to getImageCount() - 1.
    std::int64_t getImageStart(std::int32_t imageIndex) const {
        return imageIndex >= 0 && imageIndex < imageCount ? imageOffsets[imageIndex] : -1;
    }
    // The number of images that the last successful open found, 0 to 64; 0
    // when closed.
    std::int32_t getImageCount() const { return imageCount; }
    // The selected image's name, at most 16 bytes as stored, zero-terminated.
    // Points into the reader; empty when no image has been selected or the
    // last selection failed on its index.
    const char* getDiskName() const { return diskName; }
    // The selected image's media type byte, 0 to 255; -1 when none is selected.
    std::int32_t getMediaType() const { return mediaType; }
    // The selected image's write-protect byte (0x10 when protected), 0 to
    // 255; -1 when none is selected.
    std::int32_t getWriteProtect() const { return writeProtect; }
    // The selected image's start in the file, and its diskSize as stored
    // (which may be 0, negative or beyond the file). Before any selection
    // they are 0 and 0, as at construction; after a selection that failed,
    // -1 and 0.
    std::int32_t getImageOffset() const { return imageOffset; }
    std::int32_t getDiskSize() const { return diskSize; }
    // Where track `trackIndex` of the selected image starts in the file, or
    // -1 when the sector operations would find no such track (kNoTrack).
    std::int64_t getTrackOffset(std::int32_t trackIndex) const { return trackPosition(trackIndex); }
    // Entry `trackIndex` of the selected image's track table as stored (0 for
    // no such track, possibly negative or beyond the image); 0 for an index
    // outside 0 to 163.
    std::int32_t getTrackTableEntry(std::int32_t trackIndex) const {
        return trackIndex >= 0 && trackIndex < d88::kTrackCount ? trackOffsets[trackIndex] : 0;
    }

    // In the manner of ferror: 0 while every read of the file since the last
    // open (or clearFileError) delivered what the file holds, the end of the
    // file included. Otherwise the reason of the first read that failed, or
    // of the open that failed: an errno value, kNotAFile or kFileShrank
    // (errorText words each); the short or 0 results of the operations after
    // it then may come from that failure rather than from the file's
    // contents. close leaves it as it is.
    int getFileError() const { return file.error(); }
    // Forgets the file error, so that the next failure can be told apart.
    void clearFileError() { file.clearError(); }

    // The length of the open file in bytes, as the system told it at open,
    // the figure that every judgement of the file's end takes; -1 when no
    // file is open or the system could not tell. Asks the system nothing.
    std::int64_t getFileSize() const { return file.length(); }
    // Why the system could not tell the file's length at open (an errno
    // value); 0 when it could, or no file is open. With the length unknown,
    // each read is judged by its own result: an error is an error, a short
    // read without one the end of the file.
    int getFileSizeError() const { return file.lengthError(); }

    // True when `path` names the file this reader has open: resolved as an
    // open of it would resolve it (relative to the current directory, links
    // followed), it is the same file on the same device, so that writing
    // to `path` would write over the D88 file. False when no file is open,
    // or `path` names nothing that exists or can be looked at. Reads nothing.
    bool isOpenFile(const char* path) const { return file.isSameFile(path); }
    // True when `identity` is that of the file this reader has open: the
    // same file on the same device. A program that writes asks it of the
    // file it has opened to write (its identity from d88::identifyFile),
    // before it changes a byte, so that no name swapped in after a check of
    // the path can lead the write to the D88 file. False when no file is
    // open or its identity cannot be told. Reads nothing.
    bool isOpenFile(const d88::FileIdentity& identity) const { return file.isSameFile(identity); }

    // Told of each run of bytes that the reader reads from the file:
    // observer(context, offset, bytes, count), with count 1 or more and
    // `bytes` valid only during the call.
    using ReadObserver = d88::ReadObserver;
    // From now on `observer` is told of every run of bytes that the
    // operations above read from the file, each time the file delivers
    // them, so that a caller can see every byte it holds pass once (to hash
    // an image while its tracks are walked, say). At once it is told of the
    // bytes the reader holds from earlier reads: the selected image's header
    // as the selection read it, then the bytes it serves without reading
    // them again. A null observer tells no one. The setting stays across
    // open and close. Inside the call the observer may use readFileBytes
    // and the getters, nothing else; what readFileBytes reads is never
    // reported.
    void setReadObserver(ReadObserver observer, void* context);
    // Reads `count` bytes of the open file at `offset` into `dest`, as they
    // are stored, past any image's end too, leaving alone what the
    // operations above use. Returns the number of bytes delivered: `count`,
    // or fewer where the file ends (0 at or past its end, or for a `count`
    // of 0 or less); -1 when no file is open, `offset` is negative or the
    // read failed (getFileError tells why).
    std::int32_t readFileBytes(std::int64_t offset, std::uint8_t* dest, std::int32_t count) {
        return file.readDirect(offset, dest, count);
    }

  private:
    // Counts the images of the chain from offset 0, as open does.
    void enumerate();
    // The file position of track `trackIndex`, or -1 when it cannot be read:
    // no file, index out of range, no such track, or an offset outside the
    // image.
    std::int64_t trackPosition(std::int32_t trackIndex) const;
    // The one track walker, for the lookups and the listings alike. They
    // differ in one rule only: a header with a sectorCount of 0 ends a
    // lookup (kCountZero) but is listed like any other.
    enum Walk { kLookup, kListing };
    // Why a walk ended: a TrackEnd, or one of the two ends of a lookup.
    enum class WalkEnd {
        kLastRecord,
        kFull,
        kFileEnd,
        kLimit,
        kReadError,
        kNoTrack,
        kCountZero,
        kFound
    };
    // Walks the records of track `trackIndex` in stored order, calling
    // visit(header, offset) for each header read, until visit returns true
    // (kFound, the stream at that record's data), the track's last record,
    // `maxCount` records, a record that would start at or past `limit`, or
    // the end of the readable file. No byte past `limit` is loaded but the
    // rest of a header that starts before it.
    template <typename Visit>
    WalkEnd walkTrack(std::int32_t trackIndex, Walk walk, std::int64_t maxCount, std::int64_t limit,
                      Visit visit);
    // walkTrack's loop, from the track's start at `position`.
    template <typename Visit>
    WalkEnd walkRecords(std::int64_t position, Walk walk, std::int64_t maxCount, std::int64_t limit,
                        Visit visit);
    // `end` when the file holds every byte the walk has passed over,
    // otherwise kFileEnd, or kReadError where telling it took a read that failed.
    WalkEnd whole(WalkEnd end);
    // The walk of findSector: kFound with the sector's header in `header`
    // (16 bytes) and the stream at its data, or why it was not found.
    SectorStatus scanTrack(std::int32_t trackIndex, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* header);
    // scanTrack, then the copy of readSector; `status` tells how it went.
    std::int32_t readFoundSector(std::int32_t trackIndex, std::int32_t c, std::int32_t h,
                                 std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                 std::int32_t maxLength, SectorStatus& status);

    d88::FileStream file;
    std::int32_t imageCount;
    std::int32_t firstSector;
    std::int32_t lastSector;
    std::int32_t imageOffsets[d88::kMaxImages];
    std::int32_t diskSize;
    std::int32_t imageOffset;
    std::int32_t trackOffsets[d88::kTrackCount];
    std::int32_t mediaType;
    std::int32_t writeProtect;
    char diskName[d88::kDiskNameLength + 1];
    std::uint8_t selectedHeader[d88::kDiskHeaderSize];  // as the last selection read it
};
