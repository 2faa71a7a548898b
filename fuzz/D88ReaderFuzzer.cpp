// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Fuzz target for D88Reader. The input is the D88 file; the operations and
// their arguments (track indexes, IDs, size codes, lengths, out-of-range ones
// among them) are drawn from the input's last bytes. Every result is checked
// against the reader's contracts and against a plain model of the format
// that works on the bytes in memory, so a wrong byte is a finding, not only a
// crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "d88/D88Reader.h"

using namespace d88;  // the format's constants and helpers

namespace {

// Arguments drawn from the end of the input backwards; 0 once it is used up.
class Arguments {
  public:
    // `data` is borrowed, not copied, so it must outlive this object. The same bytes are also the
    // file under test, so one mutation near the end changes both the file and the operations run
    // on it.
    Arguments(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
    std::uint8_t byte() { return left_ == 0 ? 0 : data_[--left_]; }
    std::int32_t u16() { return byte() | (byte() << 8); }
    // Mostly a byte value, sometimes one just outside or far outside.
    std::int32_t idValue() {
        // The low four bits of one byte pick the case, so 13 of 16 byte patterns go on to a plain
        // 0 to 255 from a second byte. The third case counts up from the lowest 32-bit value: a
        // second byte of 5 gives -2147483643, and the order of the subtractions keeps each step in
        // range.
        switch (byte() & 15) {
            case 0:
                return -1;
            case 1:
                return 256;
            case 2:
                return byte() - 0x7FFFFFFF - 1;
            default:
                return byte();
        }
    }
    // An index inside the track table in 13 of 16 cases, otherwise the nearest one on either side,
    // or the largest 32-bit value, which would overflow if anything were added to it before the
    // range check.
    std::int32_t trackIndex() {
        switch (byte() & 15) {
            case 0:
                return -1;
            case 1:
                return kTrackCount;
            case 2:
                return 0x7FFFFFFF;
            default:
                return byte() % kTrackCount;
        }
    }
    std::int32_t sizeCode() {
        const std::uint8_t b = byte();
        // With the top bit set, the byte is read as signed and gives -128 to -1: 0xFF is -1.
        // Without it, the remainder gives 0 to 4, which stand for sectors of 128 to 2048 bytes.
        return (b & 0x80) != 0 ? static_cast<std::int8_t>(b) : b % 5;  // 0 to 4, or anything
    }
    std::int32_t length(std::int32_t most) {
        // For a `most` of 8192 the remainder is 0 to 8255, so the value is -32 to 8223. The clamp
        // below folds the values above 8192 onto it, which makes the exact full length 32 times as
        // likely as another length and keeps every write inside the destination.
        const std::int32_t value = u16() % (most + 64) - 32;  // -32 to most + 31
        return value > most ? most : value;
    }

  private:
    const std::uint8_t* data_;
    std::size_t left_;
};

// The format as a plain model over the file's bytes in memory.
class Model {
  public:
    // Each image starts where the size field of the one before it says it ends. A size of 0 leaves
    // the offset in place, so the same header is counted again and again, and only the bound of
    // kMaxImages ends the loop.
    Model(const std::uint8_t* data, std::size_t size) : data_(data), size_(std::int64_t(size)) {
        std::int64_t offset = 0;
        while (imageCount_ < kMaxImages) {
            imageOffsets_[imageCount_] = offset;
            // An image counts only if its whole header is in the file; its tracks may still be cut
            // short. An empty input therefore has no images.
            if (offset + kDiskHeaderSize > size_) break;
            offset += readLe32(data_ + offset + kDiskSizeOffset);
            ++imageCount_;
            // Tested after the count goes up: an image whose size leads out of the 31-bit range is
            // itself counted, and only the ones after it are not reached.
            if (offset < 0 || offset > 0x7FFFFFFF) break;
        }
    }

    std::int32_t imageCount() const { return imageCount_; }

    bool select(std::int32_t index) {
        // Cleared before the index is checked, so that a failed selection leaves no image behind.
        // The old track offsets stay, but with a disk size of 0 trackStart turns every one of them
        // away, and each lookup then finds no track.
        diskSize_ = 0;
        mediaType_ = -1;
        std::memset(name_, 0, sizeof name_);
        if (index < 0 || index >= imageCount_) return false;
        const std::uint8_t* header = data_ + imageOffsets_[index];
        imageOffset_ = imageOffsets_[index];
        for (std::int32_t t = 0; t < kTrackCount; ++t) {
            trackOffsets_[t] = readLe32(header + kTrackTableOffset + 4 * t);
        }
        diskSize_ = readLe32(header + kDiskSizeOffset);
        mediaType_ = header[kMediaTypeOffset];
        // The name ends at its first zero byte or at kDiskNameLength. The clearing above and the
        // array's one extra byte keep it terminated in both cases.
        for (int i = 0; i < kDiskNameLength && header[i] != 0; ++i) name_[i] = char(header[i]);
        return true;
    }
    std::int32_t mediaType() const { return mediaType_; }
    const char* name() const { return name_; }
    // The range is taken as it comes, reversed or out of byte range too, and select does not reset
    // it: it holds for the images that follow until the next call.
    void setRange(std::int32_t first, std::int32_t last) {
        first_ = first;
        last_ = last;
    }

    // Copies the first record of the track whose four ID bytes match, and returns the bytes
    // copied, 0 when there is none. The IDs are compared as full integers, so -1 or 256 matches no
    // header. `dest` needs room for `maxLength` bytes.
    std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                            std::int32_t n, std::uint8_t* dest, std::int32_t maxLength) const {
        std::int64_t pos = trackStart(track);
        if (pos < 0 || maxLength < 0) return 0;
        for (std::int64_t index = 0;; ++index) {
            if (pos + kSectorHeaderSize > size_) return 0;
            const std::uint8_t* header = data_ + pos;
            const std::int32_t count = readLe16(header + kSectorCountOffset);
            const std::int32_t dataSize = readLe16(header + kDataSizeOffset);
            pos += kSectorHeaderSize;
            if (count == 0) return 0;
            if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
                // The least of the record's data size, the caller's room and what the file still
                // holds: a record of 512 bytes with room for 256 gives 256, or 100 if the file
                // ends 100 bytes after the header.
                std::int64_t got = dataSize < maxLength ? dataSize : maxLength;
                if (got > size_ - pos) got = size_ - pos > 0 ? size_ - pos : 0;
                std::memcpy(dest, data_ + pos, std::size_t(got));
                return std::int32_t(got);
            }
            pos += dataSize;
            // The count comes from the header just read, not from the track's first one, and is
            // compared for equality: a fourth header that says 2 does not end the walk. It still
            // ends, as each step moves on by at least a header towards the end of the file.
            if (index == count - 1) return 0;
        }
    }

    // Where and why a run stopped, as D88Reader::RunStop gives it.
    struct Stop {
        // The defaults describe a run that did not stop early: kFound, with all the numbers 0.
        D88Reader::SectorStatus status = D88Reader::SectorStatus::kFound;
        std::int32_t track = 0, c = 0, h = 0, r = 0, n = 0, bytes = 0;
    };

    std::int32_t readSectors(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                             std::int32_t n, std::uint8_t* dest, std::int32_t length,
                             Stop& stop) const {
        stop = Stop();
        // 128 << 23 is 2^30, the largest sector size that fits in 32 bits signed; 24 would
        // overflow. The size code is tested before the length, so a bad one is reported as
        // kNoSector even when no bytes are asked for.
        if (n < 0 || n > 23) {
            stop = {D88Reader::SectorStatus::kNoSector, track, c, h, r, n, 0};
            return 0;
        }
        std::int32_t chunk = 128 << n, total = 0;
        while (total < length) {
            // Only the last sector may be taken in part: 1000 bytes in sectors of 256 are read as
            // 256, 256, 256 and 232.
            if (length - total < chunk) chunk = length - total;
            const std::int32_t got = readSector(track, c, h, r, n, dest + total, chunk);
            // A sector that gives less than its chunk ends the run. Its bytes are already in
            // `dest` but are not part of the returned total; they are reported in `stop` alone.
            // The second lookup tells a sector that is there but too short from one that is
            // missing.
            if (got < chunk) {
                std::int64_t at = 0;
                const D88Reader::SectorStatus found = find(track, c, h, r, n, &at);
                stop = {found == D88Reader::SectorStatus::kFound
                            ? D88Reader::SectorStatus::kShortSector
                            : found,
                        track,
                        c,
                        h,
                        r,
                        n,
                        got};
                return total;
            }
            total += chunk;
            // After the range's last sector the run goes on with the next track and the other
            // head, and the cylinder goes up only when the head returns to 0. With a range of 1 to
            // 16, track 0 (C 0, H 0, R 16) is followed by track 1 (C 0, H 1, R 1), and that
            // track's R 16 by track 2 (C 1, H 0, R 1).
            if (r == last_) {
                ++track;
                c += h == 0 ? 0 : 1;
                h = h == 0 ? 1 : 0;
                r = first_;
            } else {
                ++r;
            }
        }
        return total;
    }

    // The lookup of readSector without the copy: kFound with the header's
    // offset in `*at`, kNoTrack or kNoSector.
    D88Reader::SectorStatus find(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n, std::int64_t* at) const {
        // This walk must end under the same conditions as the one in readSector, because
        // readSectors uses it to explain what readSector returned.
        std::int64_t pos = trackStart(track);
        if (pos < 0) return D88Reader::SectorStatus::kNoTrack;
        for (std::int64_t index = 0;; ++index) {
            if (pos + kSectorHeaderSize > size_) return D88Reader::SectorStatus::kNoSector;
            const std::uint8_t* header = data_ + pos;
            const std::int32_t count = readLe16(header + kSectorCountOffset);
            if (count == 0) return D88Reader::SectorStatus::kNoSector;
            if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
                *at = pos;
                return D88Reader::SectorStatus::kFound;
            }
            pos += kSectorHeaderSize + readLe16(header + kDataSizeOffset);
            if (index == count - 1) return D88Reader::SectorStatus::kNoSector;
        }
    }

    // The offsets of the headers that listSectors visits, up to `limit`, and
    // why it ends. `lastHeader` is the offset of the last header the walk
    // reads, also of one that the file's end cuts short, which is read but
    // not listed; -1 when it reads none.
    std::int32_t listRecords(std::int32_t track, std::int64_t* offsets, std::int32_t maxCount,
                             std::int64_t limit, D88Reader::TrackEnd& end,
                             std::int64_t& lastHeader) const {
        std::int64_t pos = trackStart(track);
        end = D88Reader::TrackEnd::kNoTrack;
        lastHeader = -1;
        if (pos < 0) return 0;
        for (std::int32_t index = 0; index < maxCount; ++index) {
            // At the limit, the records before it are whole where the file
            // holds their data.
            if (pos >= limit) {
                // The position can be past the end of the file here when the data of the record
                // before runs over it, or when the track itself starts there; the file's end then
                // takes precedence over the limit.
                end = pos > size_ ? D88Reader::TrackEnd::kFileEnd : D88Reader::TrackEnd::kLimit;
                return index;
            }
            lastHeader = pos;
            if (pos + kSectorHeaderSize > size_) {
                end = D88Reader::TrackEnd::kFileEnd;
                return index;
            }
            offsets[index] = pos;
            const std::int32_t count = readLe16(data_ + pos + kSectorCountOffset);
            pos += kSectorHeaderSize + readLe16(data_ + pos + kDataSizeOffset);
            // A count of 0 never matches here, so such a header is listed and the walk goes on,
            // whereas readSector and find stop at it.
            if (index == count - 1) {
                end =
                    pos > size_ ? D88Reader::TrackEnd::kFileEnd : D88Reader::TrackEnd::kLastRecord;
                return index + 1;
            }
        }
        // Reached when the caller's room is used up, or was 0 or less from the start. If the next
        // header would lie before the limit the list is full, even when that position is already
        // past the end of the file.
        end = pos < limit   ? D88Reader::TrackEnd::kFull
              : pos > size_ ? D88Reader::TrackEnd::kFileEnd
                            : D88Reader::TrackEnd::kLimit;
        return maxCount < 0 ? 0 : maxCount;
    }

    const std::uint8_t* data() const { return data_; }

    std::int32_t list(std::int32_t track, std::uint8_t* dest, std::int32_t maxLength) const {
        std::int64_t pos = trackStart(track);
        std::int32_t written = 0;
        if (pos < 0) return 0;
        // Whole four-byte IDs only: room for 10 bytes takes two IDs and leaves the last 2 bytes
        // alone. A negative length writes nothing.
        for (std::int32_t index = 0; maxLength - written >= 4; ++index) {
            if (pos + kSectorHeaderSize > size_) break;
            std::memcpy(dest + written, data_ + pos, 4);
            written += 4;
            const std::int32_t count = readLe16(data_ + pos + kSectorCountOffset);
            pos += kSectorHeaderSize + readLe16(data_ + pos + kDataSizeOffset);
            if (index == count - 1) break;
        }
        return written;
    }

  private:
    // The track's position in the file, or -1 when the selected image has none. Offsets count from
    // the image's header, so 0 means no track, and one equal to the disk size is still accepted.
    // The result may lie past the end of the file, which each caller checks before it reads.
    std::int64_t trackStart(std::int32_t track) const {
        if (track < 0 || track >= kTrackCount) return -1;
        const std::int32_t offset = trackOffsets_[track];
        if (offset <= 0 || offset > diskSize_) return -1;
        return imageOffset_ + offset;
    }

    const std::uint8_t* data_;
    std::int64_t size_;
    std::int32_t imageCount_ = 0;
    std::int64_t imageOffsets_[kMaxImages] = {};
    std::int64_t imageOffset_ = 0;
    std::int32_t diskSize_ = 0;
    std::int32_t trackOffsets_[kTrackCount] = {};
    std::int32_t mediaType_ = -1;
    char name_[kDiskNameLength + 1] = {};
    // A model is made anew for each input while the reader is static, so the two can agree only if
    // opening a file puts the reader's range back to 1 to 16.
    std::int32_t first_ = 1, last_ = 16;
};

constexpr std::int32_t kDestSize = 8192;
constexpr std::int32_t kGuard = 64;
constexpr std::uint8_t kFill = 0xEE;

struct Dest {
    std::uint8_t bytes[kGuard + kDestSize + kGuard];
    std::uint8_t* start() { return bytes + kGuard; }
    void fill() { std::memset(bytes, kFill, sizeof bytes); }
    // No byte from `from` on (within dest and the guard after it), nor in the
    // guard before it, differs from the fill.
    bool untouchedFrom(std::int32_t from) const {
        // Built once, on the first call, and then compared with as a whole, which is cheaper than
        // a test of each byte.
        static const Dest clean = [] {
            Dest d;
            d.fill();
            return d;
        }();
        const std::size_t after = std::size_t(kGuard + from);
        return std::memcmp(bytes, clean.bytes, kGuard) == 0 &&
               std::memcmp(bytes + after, clean.bytes + after, sizeof bytes - after) == 0;
    }
};

// Every field of `record` is the header's at its offset in `data`.
bool recordMatches(const D88Reader::SectorRecord& record, const std::uint8_t* data) {
    // The offset must be that of a whole header inside `data`; the callers compare it with the
    // model's offset first.
    const std::uint8_t* header = data + record.offset;
    return record.c == header[0] && record.h == header[1] && record.r == header[2] &&
           record.n == header[3] && record.sectorCount == readLe16(header + kSectorCountOffset) &&
           record.density == header[kDensityOffset] && record.deleted == header[kDeletedOffset] &&
           record.status == header[kStatusOffset] &&
           record.dataSize == readLe16(header + kDataSizeOffset);
}

constexpr std::int32_t kMaxRecords = 64;
D88Reader::SectorRecord records[kMaxRecords];
std::int64_t modelOffsets[kMaxRecords];

// Where the last run that the reader delivered ended.
struct ReadSpan {
    std::int64_t to = -1;
    static void observe(void* context, std::int64_t offset, const std::uint8_t*,
                        std::int32_t count) {
        // Keeps the furthest end of all the runs, not the latest, so a later read further back
        // does not lower it.
        ReadSpan& self = *static_cast<ReadSpan*>(context);
        if (offset + count > self.to) self.to = offset + count;
    }
};
ReadSpan span;

// Run after every operation: reading and listing must not disturb what the reader says about the
// file and the selected image.
void checkQueries(const D88Reader& reader, std::int32_t imageCount) {
    FUZZ_CHECK(reader.getImageCount() == imageCount);
    FUZZ_CHECK(reader.getMediaType() >= -1 && reader.getMediaType() <= 255);
    FUZZ_CHECK(std::memchr(reader.getDiskName(), 0, kDiskNameLength + 1) != nullptr);
}

Dest real, model;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeFuzzInput(data, size)) return 0;

    // One reader serves all inputs, so anything that open or close failed to reset would show up
    // as a difference from the new model.
    static D88Reader reader;
    FUZZ_CHECK(reader.open(fuzzInputPath().c_str()));
    Model expected(data, size);
    const std::int32_t imageCount = reader.getImageCount();
    FUZZ_CHECK(imageCount >= 0 && imageCount <= kMaxImages);
    FUZZ_CHECK(imageCount == expected.imageCount());

    Arguments args(data, size);
    // Starts one before the first image and ends one past the last, so the operations also run
    // after a selection that failed. Once the arguments are used up, every draw is 0, which makes
    // each operation a readSector on track -1 with a length of -32.
    for (std::int32_t image = -1; image <= imageCount; ++image) {
        FUZZ_CHECK(reader.selectImage(image) == expected.select(image));
        FUZZ_CHECK(reader.getMediaType() == expected.mediaType());
        FUZZ_CHECK(std::strcmp(reader.getDiskName(), expected.name()) == 0);
        if ((args.byte() & 3) == 0) {
            const std::int32_t first = args.idValue(), last = args.idValue();
            reader.setSectorRange(first, last);
            expected.setRange(first, last);
        }
        for (int op = 0; op < 6; ++op) {
            const std::uint8_t kind = args.byte() % 5;
            const std::int32_t track = args.trackIndex();
            const std::int32_t c = args.idValue(), h = args.idValue(), r = args.idValue();
            const std::int32_t n = args.sizeCode();
            const std::int32_t length = args.length(kDestSize);
            real.fill();
            model.fill();
            // `mayTouch` is the number of bytes from the start of the destination that the
            // operation may have written; it stays 0 for the kinds that do not use the buffer.
            std::int32_t got = 0, want = 0, mayTouch = 0;
            if (kind == 0) {
                got = reader.readSector(track, c, h, r, n, real.start(), length);
                want = expected.readSector(track, c, h, r, n, model.start(), length);
                FUZZ_CHECK(got >= 0 && got <= (length > 0 ? length : 0));
                mayTouch = got;
            } else if (kind == 1) {
                D88Reader::RunStop stop;
                Model::Stop modelStop;
                got = reader.readSectors(track, c, h, r, n, real.start(), length, &stop);
                want = expected.readSectors(track, c, h, r, n, model.start(), length, modelStop);
                FUZZ_CHECK(stop.status == modelStop.status && stop.trackIndex == modelStop.track &&
                           stop.c == modelStop.c && stop.h == modelStop.h &&
                           stop.r == modelStop.r && stop.n == modelStop.n &&
                           stop.bytesCopied == modelStop.bytes);
                // A run is complete exactly when it delivered all that was asked with a valid size
                // code; a length of 0 or less is complete with 0 bytes.
                FUZZ_CHECK((stop.status == D88Reader::SectorStatus::kFound) ==
                           (got == (length > 0 ? length : 0) && n >= 0 && n <= kMaxSizeCode));
                FUZZ_CHECK(got >= 0 && got <= (length > 0 ? length : 0));
                mayTouch = got;
                // The sector that ended the run may have left bytes after the `got` that count.
                // With sectors of 256 and a length of 1000, a run that stops at 256 may have
                // touched 512 bytes, and one that stops at 768 all 1000, since only 232 were left
                // to read.
                if (n >= 0 && n <= kMaxSizeCode && got < length) {
                    const std::int32_t chunk = 128 << n;
                    FUZZ_CHECK(got % chunk == 0);
                    mayTouch = got + (length - got < chunk ? length - got : chunk);
                }
                if (n < 0 || n > kMaxSizeCode) FUZZ_CHECK(got == 0);
            } else if (kind == 3) {
                // The offsets on both sides start at -1, and the model sets its own only on a
                // match, so the comparison below also requires the reader to leave the record's
                // offset alone when it finds nothing.
                D88Reader::SectorRecord found{};
                found.offset = -1;
                std::int64_t at = -1;
                const D88Reader::SectorStatus status = reader.findSector(track, c, h, r, n, &found);
                FUZZ_CHECK(status == expected.find(track, c, h, r, n, &at));
                FUZZ_CHECK(found.offset == at);
                if (status == D88Reader::SectorStatus::kFound) {
                    FUZZ_CHECK(recordMatches(found, expected.data()));
                }
            } else if (kind == 4) {
                // At most kMaxRecords, the size of both arrays; a negative length stays negative
                // and tests that case too.
                const std::int32_t room = length % (kMaxRecords + 1);
                // No limit, or one a little past the track's start.
                const std::int64_t start = reader.getTrackOffset(track);
                const std::int32_t past = args.u16();
                // An odd draw means no limit; an even one puts the limit 0 to 8191 bytes after the
                // track's start, so 600 gives 300 bytes. Without a track the draw itself serves as
                // the limit.
                const std::int64_t limit = (past & 1) != 0 ? D88Reader::kNoLimit
                                           : start < 0     ? past
                                                           : start + (past >> 1) % 8192;
                D88Reader::TrackEnd end, modelEnd;
                // The observer is installed before the span is cleared, so that nothing reported
                // during that call counts, and it is removed right after the listing, so that
                // later operations do not reach the span.
                reader.setReadObserver(&ReadSpan::observe, &span);
                span = ReadSpan{};  // what the reader held before
                got = reader.listSectors(track, records, room, &end, limit);
                reader.setReadObserver(nullptr, nullptr);
                std::int64_t lastHeader = -1;
                want = expected.listRecords(track, modelOffsets, room, limit, modelEnd, lastHeader);
                FUZZ_CHECK(end == modelEnd);
                // Goes through the records only when the counts agree, as the model's offsets are
                // filled just up to its own count; a difference is caught by the check after the
                // branches.
                for (std::int32_t i = 0; i < got && got == want; ++i) {
                    FUZZ_CHECK(records[i].offset == modelOffsets[i]);
                    FUZZ_CHECK(recordMatches(records[i], expected.data()));
                }
                // No byte past the limit is read, but the rest of a header
                // that starts before it. That header need not be listed: one
                // that the file's end cuts short is read to learn that the
                // track ends there, so the bound comes from the model's walk,
                // not from the records the reader gave.
                std::int64_t allowed = limit;
                if (lastHeader >= 0 && lastHeader + kSectorHeaderSize > allowed) {
                    allowed = lastHeader + kSectorHeaderSize;
                }
                FUZZ_CHECK(span.to <= allowed);
            } else {
                got = reader.listSectorIds(track, real.start(), length);
                want = expected.list(track, model.start(), length);
                FUZZ_CHECK(got >= 0 && got % kSectorIdSize == 0);
                FUZZ_CHECK(got <= (length > 0 ? length : 0));
                mayTouch = got;
            }
            FUZZ_CHECK(got == want);
            // The two buffers are compared whole as well, guards included, so the bytes of a
            // sector that ended a run early must match the model's too.
            FUZZ_CHECK(real.untouchedFrom(mayTouch));
            FUZZ_CHECK(std::memcmp(real.bytes, model.bytes, sizeof real.bytes) == 0);
            checkQueries(reader, imageCount);
        }
    }
    reader.close();
    FUZZ_CHECK(reader.getImageCount() == 0 && reader.getMediaType() == -1);
    return 0;
}
