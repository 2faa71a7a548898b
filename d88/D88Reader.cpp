// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "D88Reader.h"

#include <cstdint>
#include <cstring>

// The format's constants and helpers, and the stream the reader reads through.
using namespace d88;

namespace {
// Image offsets are held as signed 32-bit values; a chain that leaves that
// range cannot be followed.
constexpr std::int64_t kMaxImageOffset = 0x7FFFFFFF;
}  // namespace

D88Reader::D88Reader()
    : imageCount(0),
      firstSector(1),
      lastSector(16),
      imageOffsets(),
      diskSize(0),
      imageOffset(0),
      trackOffsets(),
      mediaType(-1),
      writeProtect(-1),
      diskName(),
      selectedHeader() {}

bool D88Reader::open(const char* path) {
    close();
    if (path == nullptr) {
        file.clearError();
        return true;
    }
    if (!file.open(path)) return false;

    enumerate();
    // A file that fails where it should deliver its first bytes (a
    // directory, a pipe, which cannot read at an offset) is no file we can
    // read, as opposed to a short one.
    if (imageCount == 0 && file.error() != 0) {
        close();
        return false;
    }
    return true;
}

void D88Reader::enumerate() {
    imageCount = 0;
    std::uint8_t header[kDiskHeaderSize];
    std::int64_t offset = 0;
    while (imageCount < kMaxImages) {
        imageOffsets[imageCount] = static_cast<std::int32_t>(offset);
        if (file.readAt(offset, header, kDiskHeaderSize) < kDiskHeaderSize) break;
        offset += readLe32(header + kDiskSizeOffset);
        ++imageCount;
        // A chain that runs out of the 32-bit range ends here, as at a short read.
        if (offset < 0 || offset > kMaxImageOffset) break;
    }
}

bool D88Reader::narrowToImage(std::int32_t imageIndex) {
    if (!file.isOpen() || imageIndex < 0 || imageIndex >= imageCount) return false;
    std::uint8_t header[kDiskHeaderSize];
    const std::int64_t start = imageOffsets[imageIndex];
    if (file.readAt(start, header, kDiskHeaderSize) < kDiskHeaderSize) return false;
    // The bytes the image spans: its diskSize, at least its header.
    const std::int32_t size = readLe32(header + kDiskSizeOffset);
    const std::int64_t extent = size < kDiskHeaderSize ? kDiskHeaderSize : size;
    if (!file.narrow(start, extent)) return false;
    enumerate();
    // As a fresh open leaves them: nothing selected.
    imageOffset = 0;
    diskSize = 0;
    mediaType = -1;
    writeProtect = -1;
    diskName[0] = '\0';
    return true;
}

const char* D88Reader::errorText(int error) {
    switch (error) {
        case 0:
            return "unknown error";
        case kNotAFile:
            return "not a regular file or block device";
        case kFileShrank:
            return "the file is shorter than when it was opened";
        default:
            return std::strerror(error);
    }
}

void D88Reader::close() {
    file.close();
    imageCount = 0;
    mediaType = -1;
    writeProtect = -1;
}

bool D88Reader::selectImage(std::int32_t imageIndex) {
    if (!file.isOpen()) return false;
    imageOffset = -1;
    mediaType = -1;
    writeProtect = -1;
    diskSize = 0;
    diskName[0] = '\0';
    if (imageIndex < 0 || imageIndex >= imageCount) return false;

    // Kept, for an observer set after the selection.
    std::uint8_t* const header = selectedHeader;
    // open read this header in full; if the file has since shrunk, bytes it
    // no longer delivers must not become the selection.
    if (file.readAt(imageOffsets[imageIndex], header, kDiskHeaderSize) < kDiskHeaderSize) {
        return false;
    }
    imageOffset = imageOffsets[imageIndex];
    for (std::int32_t t = 0; t < kTrackCount; ++t) {
        trackOffsets[t] = readLe32(header + kTrackTableOffset + kTrackEntrySize * t);
    }
    mediaType = header[kMediaTypeOffset];
    writeProtect = header[kWriteProtectOffset];
    diskSize = readLe32(header + kDiskSizeOffset);
    std::int32_t length = 0;
    while (length < kDiskNameLength && header[kDiskNameOffset + length] != 0) ++length;
    std::memcpy(diskName, header + kDiskNameOffset, static_cast<std::size_t>(length));
    std::memset(diskName + length, 0, static_cast<std::size_t>(kDiskNameLength - length));
    return true;
}

void D88Reader::setReadObserver(ReadObserver observer, void* context) {
    // The selected image's header may lie outside the window: it goes first.
    if (mediaType >= 0) {
        file.setObserver(observer, context, imageOffset, selectedHeader, kDiskHeaderSize);
    } else {
        file.setObserver(observer, context);
    }
}

void D88Reader::setSectorRange(std::int32_t first, std::int32_t last) {
    firstSector = first;
    lastSector = last;
}

std::int64_t D88Reader::trackPosition(std::int32_t trackIndex) const {
    if (!file.isOpen()) return -1;
    if (trackIndex < 0 || trackIndex >= kTrackCount) return -1;
    const std::int32_t trackOffset = trackOffsets[trackIndex];
    // 0 marks a missing track. A negative offset (top bit set) would point
    // before the image, so it is turned away like one past its end.
    if (trackOffset <= 0 || trackOffset > diskSize) return -1;
    return std::int64_t{imageOffset} + trackOffset;
}

namespace {

D88Reader::SectorRecord recordOf(const std::uint8_t* header, std::int64_t offset) {
    D88Reader::SectorRecord record;
    record.c = header[kSectorIdOffset];
    record.h = header[kSectorIdOffset + 1];
    record.r = header[kSectorIdOffset + 2];
    record.n = header[kSectorIdOffset + 3];
    record.sectorCount = readLe16(header + kSectorCountOffset);
    record.density = header[kDensityOffset];
    record.deleted = header[kDeletedOffset];
    record.status = header[kStatusOffset];
    record.dataSize = readLe16(header + kDataSizeOffset);
    record.offset = offset;
    return record;
}

}  // namespace

D88Reader::SectorStatus D88Reader::scanTrack(std::int32_t trackIndex, std::int32_t c,
                                             std::int32_t h, std::int32_t r, std::int32_t n,
                                             std::uint8_t* header) {
    // No bound on the records: a hostile track can run on far past any
    // sectorCount, and the lookup follows it as far as the file goes.
    const WalkEnd end = walkTrack(
        trackIndex, kLookup, INT64_MAX, kNoLimit, [&](const std::uint8_t* read, std::int64_t) {
            std::memcpy(header, read, kSectorHeaderSize);
            return read[0] == c && read[1] == h && read[2] == r && read[3] == n;
        });
    switch (end) {
        case WalkEnd::kFound:
            return SectorStatus::kFound;
        case WalkEnd::kNoTrack:
            return SectorStatus::kNoTrack;
        case WalkEnd::kReadError:
            return SectorStatus::kReadError;
        case WalkEnd::kLastRecord:
        case WalkEnd::kFull:
        case WalkEnd::kFileEnd:
        case WalkEnd::kLimit:
        case WalkEnd::kCountZero:
            break;
    }
    return SectorStatus::kNoSector;
}

D88Reader::SectorStatus D88Reader::findSector(std::int32_t trackIndex, std::int32_t c,
                                              std::int32_t h, std::int32_t r, std::int32_t n,
                                              SectorRecord* found) {
    std::uint8_t header[kSectorHeaderSize];
    const SectorStatus status = scanTrack(trackIndex, c, h, r, n, header);
    if (status == SectorStatus::kFound && found != nullptr) {
        *found = recordOf(header, file.position() - kSectorHeaderSize);
    }
    return status;
}

std::int32_t D88Reader::readFoundSector(std::int32_t trackIndex, std::int32_t c, std::int32_t h,
                                        std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                        std::int32_t maxLength, SectorStatus& status) {
    std::uint8_t header[kSectorHeaderSize];
    status = scanTrack(trackIndex, c, h, r, n, header);
    if (status != SectorStatus::kFound) return 0;
    const std::int32_t dataSize = readLe16(header + kDataSizeOffset);
    const std::int32_t wanted = dataSize < maxLength ? dataSize : maxLength;
    // The scan leaves the stream at the sector's data.
    const std::int32_t got = file.read(dest, wanted);
    if (got < wanted && file.lastReadFailed()) status = SectorStatus::kReadError;
    return got;
}

std::int32_t D88Reader::readSector(std::int32_t trackIndex, std::int32_t c, std::int32_t h,
                                   std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                   std::int32_t maxLength) {
    if (maxLength < 0) return 0;
    SectorStatus status;
    return readFoundSector(trackIndex, c, h, r, n, dest, maxLength, status);
}

std::int32_t D88Reader::readSectors(std::int32_t trackIndex, std::int32_t c, std::int32_t h,
                                    std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                    std::int32_t length, RunStop* stop) {
    if (stop != nullptr) *stop = {SectorStatus::kFound, 0, 0, 0, 0, 0, 0};
    if (n < 0 || n > kMaxSizeCode) {
        if (stop != nullptr) *stop = {SectorStatus::kNoSector, trackIndex, c, h, r, n, 0};
        return 0;
    }
    std::int32_t chunk = 128 << n;
    std::int32_t total = 0;
    while (total < length) {
        if (length - total < chunk) chunk = length - total;
        SectorStatus status;
        const std::int32_t got =
            readFoundSector(trackIndex, c, h, r, n, dest + total, chunk, status);
        if (got < chunk) {
            if (status == SectorStatus::kFound) status = SectorStatus::kShortSector;
            if (stop != nullptr) *stop = {status, trackIndex, c, h, r, n, got};
            return total;
        }
        total += chunk;
        // A sector was found, so c, h, r and trackIndex are small and the steps
        // below cannot overflow.
        if (r == lastSector) {
            ++trackIndex;
            if (h == 0) {
                h = 1;
            } else {
                h = 0;
                ++c;
            }
            r = firstSector;
        } else {
            ++r;
        }
    }
    return total;
}

template <typename Visit>
D88Reader::WalkEnd D88Reader::walkTrack(std::int32_t trackIndex, Walk walk, std::int64_t maxCount,
                                        std::int64_t limit, Visit visit) {
    const std::int64_t position = trackPosition(trackIndex);
    if (position < 0 || !file.seekTo(position)) return WalkEnd::kNoTrack;
    file.limitLoads(limit);
    const WalkEnd end = walkRecords(position, walk, maxCount, limit, visit);
    file.limitLoads(kNoLimit);
    return end;
}

template <typename Visit>
D88Reader::WalkEnd D88Reader::walkRecords(std::int64_t position, Walk walk, std::int64_t maxCount,
                                          std::int64_t limit, Visit visit) {
    std::uint8_t header[kSectorHeaderSize];
    for (std::int64_t index = 0; index < maxCount; ++index) {
        // What starts at the limit is another's: the records before it are
        // this walk's, whole where the file holds their data.
        if (position >= limit) return whole(WalkEnd::kLimit);
        if (file.read(header, kSectorHeaderSize) < kSectorHeaderSize) {
            return file.lastReadFailed() ? WalkEnd::kReadError : WalkEnd::kFileEnd;
        }
        const std::int32_t sectorCount = readLe16(header + kSectorCountOffset);
        // The one difference of the two walks: a count of 0 ends a lookup,
        // before its ID is looked at, but never a listing.
        if (walk == kLookup && sectorCount == 0) return WalkEnd::kCountZero;
        // A visit that stops the walk leaves the stream at the record's data.
        if (visit(header, position)) return WalkEnd::kFound;
        if (!file.skip(readLe16(header + kDataSizeOffset))) return WalkEnd::kFileEnd;
        position = file.position();
        // Each header's own count decides whether the track ends here. The
        // last record is whole only if the file holds all its data; a lookup,
        // which finds nothing either way, does not ask.
        if (index == sectorCount - 1) {
            return walk == kLookup ? WalkEnd::kLastRecord : whole(WalkEnd::kLastRecord);
        }
    }
    return position >= limit ? whole(WalkEnd::kLimit) : WalkEnd::kFull;
}

D88Reader::WalkEnd D88Reader::whole(WalkEnd end) {
    switch (file.holdsUpTo(file.position())) {
        case FileStream::Holds::kYes:
            return end;
        case FileStream::Holds::kNo:
            break;
        case FileStream::Holds::kReadFailed:
            return WalkEnd::kReadError;
    }
    return WalkEnd::kFileEnd;
}

std::int32_t D88Reader::listSectorIds(std::int32_t trackIndex, std::uint8_t* dest,
                                      std::int32_t maxLength) {
    std::int32_t count = 0;
    walkTrack(trackIndex, kListing, maxLength < 0 ? 0 : maxLength / kSectorIdSize, kNoLimit,
              [&](const std::uint8_t* header, std::int64_t) {
                  std::memcpy(dest + count, header + kSectorIdOffset, kSectorIdSize);
                  count += kSectorIdSize;
                  return false;
              });
    return count;
}

std::int32_t D88Reader::listSectors(std::int32_t trackIndex, SectorRecord* dest,
                                    std::int32_t maxCount, TrackEnd* end, std::int64_t limit) {
    std::int32_t count = 0;
    const WalkEnd ended = walkTrack(trackIndex, kListing, maxCount < 0 ? 0 : maxCount, limit,
                                    [&](const std::uint8_t* header, std::int64_t offset) {
                                        dest[count++] = recordOf(header, offset);
                                        return false;
                                    });
    if (end == nullptr) return count;
    // A listing neither finds nor meets a count of 0: the rest map one to one.
    switch (ended) {
        case WalkEnd::kLastRecord:
            *end = TrackEnd::kLastRecord;
            break;
        case WalkEnd::kFull:
        case WalkEnd::kFound:
        case WalkEnd::kCountZero:
            *end = TrackEnd::kFull;
            break;
        case WalkEnd::kFileEnd:
            *end = TrackEnd::kFileEnd;
            break;
        case WalkEnd::kLimit:
            *end = TrackEnd::kLimit;
            break;
        case WalkEnd::kReadError:
            *end = TrackEnd::kReadError;
            break;
        case WalkEnd::kNoTrack:
            *end = TrackEnd::kNoTrack;
            break;
    }
    return count;
}
