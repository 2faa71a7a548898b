// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "D88ImageBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "d88/D88Format.h"
#include "d88/LittleEndian.h"

using namespace d88;  // the format's constants and helpers

// Builds D88 disk images in memory: ordinary ones through a chain of builder calls, and odd ones
// whose size fields or track tables are patched afterwards. The setters only record what they are
// given; build lays out header, tracks and trailer, then writes the values that depend on that
// layout. Sector contents depend on nothing but the ids and the size, so sectorsData gives the
// bytes to expect from a read without looking at the image. The multi-image functions rely on each
// disk size field leading to the next image.
Bytes sectorData(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Cut to eight bits, i * 7 repeats every 256 bytes; adding i >> 8 makes each such block
        // differ from the one before. For 24/0/1, byte 4 is 28 + 744 + 53 = 825, stored as 57, and
        // byte 260 is 58.
        data[i] = static_cast<std::uint8_t>(i * 7 + c * 31 + h * 97 + r * 53 + (i >> 8));
    }
    const std::uint8_t mark[] = {c, h, r, 0xA5};
    // The ids replace the start of the pattern, so the first bytes tell which sector this is. The
    // test against size keeps sectors of fewer than four bytes in bounds.
    for (std::size_t i = 0; i < size && i < sizeof mark; ++i) data[i] = mark[i];
    return data;
}

// A negative size asks for the length that the size code stands for, 128 << n: 1024 for n = 3. A
// size of 0 or more is taken as given, so the data may disagree with n.
SectorRecord sector(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n,
                    std::uint16_t sectorCount, std::int32_t size) {
    SectorRecord record;
    record.c = c;
    record.h = h;
    record.r = r;
    record.n = n;
    record.sectorCount = sectorCount;
    // A shift by a large n is undefined, so above 7 the caller must give the size.
    if (size < 0 && n > 7) {
        std::fprintf(stderr, "sector: give the data size of a sector with size code %d\n", n);
        std::abort();
    }
    record.data = sectorData(c, h, r, size < 0 ? std::size_t{128} << n : std::size_t(size));
    return record;
}

Bytes sectorsData(const std::vector<Chs>& ids, std::size_t size) {
    Bytes all;
    for (const Chs& id : ids) {
        const Bytes data = sectorData(id.c, id.h, id.r, size);
        all.insert(all.end(), data.begin(), data.end());
    }
    return all;
}

const std::vector<ToolRun>& toolRuns() {
    // The first number of a run is 2 x cylinder + head, and its length is 1024 for each id: OP
    // starts at 48 = 2 x 24 + 0 and has 12 ids, 12288 bytes. The ids pass from sector 5 to the
    // other head or the next cylinder, so they suit disks of five sectors per track. Tests pick a
    // run by its position, so keep the order.
    static const std::vector<ToolRun> runs = {
        {"OP",
         48,
         24,
         0,
         1,
         12288,
         {{24, 0, 1},
          {24, 0, 2},
          {24, 0, 3},
          {24, 0, 4},
          {24, 0, 5},
          {24, 1, 1},
          {24, 1, 2},
          {24, 1, 3},
          {24, 1, 4},
          {24, 1, 5},
          {25, 0, 1},
          {25, 0, 2}}},
        {"CB", 8, 4, 0, 4, 4096, {{4, 0, 4}, {4, 0, 5}, {4, 1, 1}, {4, 1, 2}}},
        {"ED",
         56,
         28,
         0,
         1,
         12288,
         {{28, 0, 1},
          {28, 0, 2},
          {28, 0, 3},
          {28, 0, 4},
          {28, 0, 5},
          {28, 1, 1},
          {28, 1, 2},
          {28, 1, 3},
          {28, 1, 4},
          {28, 1, 5},
          {29, 0, 1},
          {29, 0, 2}}},
    };
    return runs;
}

D88ImageBuilder& D88ImageBuilder::name(const std::string& name) {
    // build copies the name with no bound of its own, so this cut keeps it out of the fields that
    // follow.
    name_ = name.substr(0, kDiskNameLength);
    return *this;
}

D88ImageBuilder& D88ImageBuilder::mediaType(std::uint8_t type) {
    mediaType_ = type;
    return *this;
}

D88ImageBuilder& D88ImageBuilder::writeProtect(std::uint8_t flag) {
    writeProtect_ = flag;
    return *this;
}

// Tracks are laid out in the order of these calls, not by index. If an index is given twice, both
// sets of sectors are in the image and the table points to the later.
D88ImageBuilder& D88ImageBuilder::track(int trackIndex, std::vector<SectorRecord> sectors) {
    tracks_.emplace_back(trackIndex, std::move(sectors));
    return *this;
}

D88ImageBuilder& D88ImageBuilder::trackOffset(int trackIndex, std::uint32_t raw) {
    offsetOverrides_[trackIndex] = raw;
    return *this;
}

D88ImageBuilder& D88ImageBuilder::diskSize(std::uint32_t raw) {
    // The flag is needed because any 32-bit value, 0 included, may be the size wanted.
    diskSizeOverridden_ = true;
    diskSize_ = raw;
    return *this;
}

D88ImageBuilder& D88ImageBuilder::trailer(Bytes bytes) {
    trailer_ = std::move(bytes);
    return *this;
}

namespace {
// Counts from the image's own start; for an image further into a buffer the caller adds where it
// begins.
std::size_t trackEntry(int trackIndex) {
    return static_cast<std::size_t>(kTrackTableOffset + kTrackEntrySize * trackIndex);
}
}  // namespace

Bytes D88ImageBuilder::build() const {
    Bytes image(kDiskHeaderSize, 0);
    for (std::size_t i = 0; i < name_.size(); ++i) {
        image[kDiskNameOffset + i] = static_cast<std::uint8_t>(name_[i]);
    }
    image[kMediaTypeOffset] = mediaType_;
    image[kWriteProtectOffset] = writeProtect_;
    for (const auto& [trackIndex, sectors] : tracks_) {
        // The length so far is where this track starts, so the entry is written before the sectors
        // are appended. Tracks never added keep 0.
        putLe32(image, trackEntry(trackIndex), static_cast<std::uint32_t>(image.size()));
        for (const SectorRecord& s : sectors) {
            Bytes header(kSectorHeaderSize, 0);
            header[0] = s.c;
            header[1] = s.h;
            header[2] = s.r;
            header[3] = s.n;
            putLe16(header, kSectorCountOffset, s.sectorCount);
            header[kDensityOffset] = s.density;
            header[kDeletedOffset] = s.deleted;
            header[kStatusOffset] = s.status;
            // A dataSize of 0 or more goes into the header in place of the true length, while the
            // data still follows in full. The field keeps 16 bits.
            putLe16(header, kDataSizeOffset,
                    s.dataSize < 0 ? static_cast<std::uint32_t>(s.data.size())
                                   : static_cast<std::uint32_t>(s.dataSize));
            image.insert(image.end(), header.begin(), header.end());
            image.insert(image.end(), s.data.begin(), s.data.end());
        }
    }
    image.insert(image.end(), trailer_.begin(), trailer_.end());
    // Done after the tracks, so that an override wins over the offset laid out above.
    for (const auto& [trackIndex, raw] : offsetOverrides_) {
        putLe32(image, trackEntry(trackIndex), raw);
    }
    // Done last, as the length is final only once the trailer is in.
    putLe32(image, kDiskSizeOffset,
            diskSizeOverridden_ ? diskSize_ : static_cast<std::uint32_t>(image.size()));
    return image;
}

Bytes diskPastTheTextsBound() {
    D88ImageBuilder builder;
    for (int track = 0; track < 48; ++track) {
        std::vector<SectorRecord> records;
        for (int i = 0; i < 1024; ++i) {
            // The explicit size 0 is required with size code 255. R runs 0, 2, up to 254 and
            // starts again, eight rounds in a track, so it never rises by just one between
            // neighbours.
            SectorRecord record = sector(255, 255, static_cast<std::uint8_t>(2 * i), 255, 0, 0);
            record.deleted = 0xFF;
            record.density = 0xFF;
            record.status = 0xFF;
            records.push_back(record);
        }
        records[0].data = Bytes(1, 0);  // not all empty: no unformatted track
        builder.track(track, records);
    }
    return builder.build();
}

// Returns the builder, not bytes, so that a caller can change the disk before build. A sector in
// both lists is missing.
D88ImageBuilder standardDisk(int cylinders, int sectorsPerTrack, const std::vector<Chs>& missing,
                             const std::vector<Chs>& halved) {
    D88ImageBuilder disk;
    disk.name("STANDARD 2D").mediaType(0x00);
    for (int c = 0; c < cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            std::vector<SectorRecord> sectors;
            for (int r = 1; r <= sectorsPerTrack; ++r) {
                const auto id = [&](const Chs& m) { return m.c == c && m.h == h && m.r == r; };
                if (std::any_of(missing.begin(), missing.end(), id)) continue;
                const bool half = std::any_of(halved.begin(), halved.end(), id);
                // A halved sector keeps size code 3, though it has 512 bytes of data.
                sectors.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                         static_cast<std::uint8_t>(r), 3, 0, half ? 512 : 1024));
            }
            // A second pass, since the count is known only when the missing sectors have been left
            // out: one missing of five gives 4.
            for (SectorRecord& s : sectors)
                s.sectorCount = static_cast<std::uint16_t>(sectors.size());
            // With all its sectors missing a track is not added, and its table entry stays 0.
            if (!sectors.empty()) disk.track(2 * c + h, std::move(sectors));
        }
    }
    return disk;
}

// Lays out a block of headers, the disk's track data once, then a second block of headers. The
// chain alternates between the blocks: header 0, tail header 0, header 1, tail header 1 and so on.
// All images of the front block share the one copy of the tracks, each starting shift bytes later
// than the one before.
Bytes jumpBackChain(const Bytes& disk, std::uint32_t shift) {
    constexpr std::uint32_t kPairs = kMaxImages / 2;
    const std::uint32_t heads = kPairs * kDiskHeaderSize;
    const std::uint32_t tracks = static_cast<std::uint32_t>(disk.size()) - kDiskHeaderSize;
    const std::uint32_t tail = heads + tracks;
    Bytes file(tail + heads, 0);
    std::copy(disk.begin() + kDiskHeaderSize, disk.end(),
              file.begin() + static_cast<std::ptrdiff_t>(heads));
    for (std::uint32_t k = 0; k < kPairs; ++k) {
        const std::uint32_t even = k * kDiskHeaderSize;
        const std::uint32_t odd = tail + k * kDiskHeaderSize;
        std::copy(disk.begin(), disk.begin() + kDiskHeaderSize,
                  file.begin() + static_cast<std::ptrdiff_t>(even));
        putLe32(file, even + kDiskSizeOffset, odd - even);
        for (int t = 0; t < kTrackCount; ++t) {
            const std::size_t at = even + trackEntry(t);
            const auto entry = static_cast<std::uint32_t>(readLe32(disk.data() + trackEntry(t)));
            // Turns an offset within the disk into a file position, then makes it relative to this
            // header. With shift 0, the first track seen from header 1 is at heads -
            // kDiskHeaderSize, which leads to heads.
            if (entry != 0) putLe32(file, at, entry - kDiskHeaderSize + heads - even + k * shift);
        }
        // Negative, so it wraps modulo 2^32; added to odd in 32 bits it leads back to the next
        // front header.
        putLe32(file, odd + kDiskSizeOffset, even + kDiskHeaderSize - odd);
    }
    return file;
}

// The outer size is stretched over both images, and the image appended after them has a negative
// size that leads back to the inner one. With 1000 and 400 bytes, the outer leads to 1400, and
// 1400 - 400 is 1000, where the inner starts.
Bytes imageInsideImage(const Bytes& outer, const Bytes& inner) {
    Bytes file = concat({outer, inner});
    putLe32(file, kDiskSizeOffset, static_cast<std::uint32_t>(file.size()));
    const auto back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(inner.size()));
    return concat({file, D88ImageBuilder().diskSize(back).build()});
}

Bytes imagesWhoseTracksRunOn() {
    std::vector<Bytes> images;
    for (int image = 0; image < kMaxImages; ++image) {
        Bytes bytes = D88ImageBuilder().trailer(Bytes(16 * 16, 0)).build();
        for (int t = 0; t < kTrackCount; ++t) {
            // Sixteen starts, 16 bytes apart, shared by all entries: tracks 1 and 17 both start 16
            // bytes into the trailer. The last start, at 240, still has 16 of the 256 bytes after
            // it.
            putLe32(bytes, trackEntry(t),
                    static_cast<std::uint32_t>(kDiskHeaderSize + 16 * (t % 16)));
        }
        images.push_back(bytes);
    }
    return concat(images);
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Overwrites in place and never grows the vector: at() throws if the position is outside. Bits
// above the low 16 are dropped.
void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    putLe16(bytes, at, value & 0xFFFF);
    putLe16(bytes, at + 2, value >> 16);
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. It also flushes the buffer, so
    // its failure counts as a failed write.
    return std::fclose(f) == 0 && written;
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes readFile(const std::string& path) {
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::uint8_t chunk[65536];
    // Only the n bytes just read are appended: 70000 bytes arrive as 65536 and 4464. A read error
    // ends the loop as the end of the file does, keeping what came before.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return bytes;
}
