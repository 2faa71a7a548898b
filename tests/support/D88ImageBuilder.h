// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Builds D88 files in memory for tests, fuzz seeds and benchmarks, so that each
// fixture shows the bytes that matter: sector records are laid out back to
// back, track by track, and the disk header is filled in to match, unless a
// test overrides a field with raw bytes of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct SectorRecord {
    std::uint8_t c = 0, h = 0, r = 0, n = 0;
    std::uint16_t sectorCount = 0;
    std::uint8_t density = 0, deleted = 0, status = 0;  // header bytes 6, 7 and 8
    Bytes data;                                         // the bytes that follow the header
    std::int32_t dataSize = -1;                         // the header's dataSize; -1: data.size()
};

// The data of sector (c, h, r): its first bytes are c, h, r and 0xA5, so that
// any sector is recognised in a dump; the rest is a pattern.
Bytes sectorData(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::size_t size);

// Sector (c, h, r, n) with sectorData of `size` bytes (default 128 << n, for
// n up to 7).
SectorRecord sector(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n,
                    std::uint16_t sectorCount, std::int32_t size = -1);

// A sector ID without its size code.
struct Chs {
    std::uint8_t c, h, r;
};

// The sectorData of each sector of `ids` in turn, `size` bytes each.
Bytes sectorsData(const std::vector<Chs>& ids, std::size_t size = 1024);

// The three runs that quorbel cuts, as its users expect them: file name,
// first sector and track index, length, and the sectors read, in order. Two
// sides of five 1024-byte sectors R 1 to 5: after R 5 the run goes on at R 1
// of the next side (track index + 1).
struct ToolRun {
    const char* fileName;
    int trackIndex, c, h, r, length;
    std::vector<Chs> sectors;
};
const std::vector<ToolRun>& toolRuns();

class D88ImageBuilder {
  public:
    D88ImageBuilder& name(const std::string& name);  // at most 16 bytes are kept
    D88ImageBuilder& mediaType(std::uint8_t type);
    D88ImageBuilder& writeProtect(std::uint8_t flag);  // header byte 26
    // Adds a track; tracks are stored in the order they are added.
    D88ImageBuilder& track(int trackIndex, std::vector<SectorRecord> sectors);
    // Stores `raw` in the track table in place of the computed offset.
    D88ImageBuilder& trackOffset(int trackIndex, std::uint32_t raw);
    // Stores `raw` as diskSize in place of the image's real size.
    D88ImageBuilder& diskSize(std::uint32_t raw);
    // Bytes after the last track, counted in the real size.
    D88ImageBuilder& trailer(Bytes bytes);

    Bytes build() const;

  private:
    std::string name_;
    std::uint8_t mediaType_ = 0;
    std::uint8_t writeProtect_ = 0;
    std::vector<std::pair<int, std::vector<SectorRecord>>> tracks_;
    std::map<int, std::uint32_t> offsetOverrides_;
    bool diskSizeOverridden_ = false;
    std::uint32_t diskSize_ = 0;
    Bytes trailer_;
};

// The disk the tool expects: `cylinders` cylinders of two sides, five sectors
// R 1 to 5 of 1024 bytes on each side (track index 2C + H), every sector
// holding sectorData(C, H, R). Sectors in `missing` are left out, and each
// side's headers count the sectors it keeps; a side left empty has no track.
// Sectors in `halved` hold only the first 512 bytes of their data.
D88ImageBuilder standardDisk(int cylinders = 40, int sectorsPerTrack = 5,
                             const std::vector<Chs>& missing = {},
                             const std::vector<Chs>& halved = {});

// Headers with every note and no data: each record takes more bytes of the
// listing's text than of the file, and 48 tracks of 1024 of them pass the
// text's bound of 5 bytes a byte and 96 KiB.
Bytes diskPastTheTextsBound();

// Chains that lead back, so that images share bytes. `disk` is one built
// image, its track table counted from its own start.
//
// The jump-back chain: 32 pairs of images, 64 in all. The even ones start
// 688 bytes apart at the start of the file, each a copy of disk's header
// whose disk size reaches the file's tail; disk's tracks follow them. The
// odd ones lie in the tail, 688 bytes apart, each a header whose negative
// disk size leads back to the next even one. So every even image spans
// almost the whole file. With `shift` 0 every even image's tracks are
// disk's; otherwise image 2k's track offsets lie k * shift bytes further on,
// so that each of its tracks starts where no other image's does.
Bytes jumpBackChain(const Bytes& disk, std::uint32_t shift = 0);
// `outer` with `inner` (another built image) as its last bytes, inside its
// disk size, then a header whose negative disk size leads back to `inner`:
// image 0 is outer, image 1 that header, image 2 inner, which overlaps
// image 0, and from there the chain is images 1 and 2 again.
Bytes imageInsideImage(const Bytes& outer, const Bytes& inner);
// 64 small images whose 164 track offsets each point at one of 16 headers
// of count 0, 16 bytes apart: every walk would run on through all the
// later images.
Bytes imagesWhoseTracksRunOn();

Bytes concat(const std::vector<Bytes>& parts);
void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value);
void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value);

// Writes `bytes` to `path`; false on any failure.
bool writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
