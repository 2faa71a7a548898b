// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes the fuzz seed corpus into a directory: small D88 files made by the
// test image builder, one for each shape of file the reader must handle.
#include <cstdio>
#include <string>

#include "D88ImageBuilder.h"

namespace {

// Adds no track and sets the size field by hand, so that it can disagree with the bytes really
// there.
Bytes headerOnly(std::uint32_t diskSize) {
    return D88ImageBuilder().diskSize(diskSize).build();
}

// Sector numbers start at 1, and each record carries the count of the whole track. The count has
// to stay below 255, the range of the 8-bit r; the callers here pass 5 at most.
std::vector<SectorRecord> smallTrack(std::uint8_t c, std::uint8_t h, std::uint16_t count) {
    std::vector<SectorRecord> sectors;
    for (std::uint8_t r = 1; r <= count; ++r) sectors.push_back(sector(c, h, r, 0, count));
    return sectors;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-fuzz-seeds DIRECTORY\n", stderr);
        return 1;
    }
    const std::string dir = argv[1];
    // The track index is cylinder x 2 + head, so index 2 is cylinder 1, head 0. The same rule
    // gives 4, 6 and 10 for cylinders 2, 3 and 5 below.
    const Bytes small = D88ImageBuilder()
                            .name("SMALL")
                            .track(0, smallTrack(0, 0, 3))
                            .track(1, smallTrack(0, 1, 3))
                            .track(2, smallTrack(1, 0, 2))
                            .build();
    Bytes truncated = small;
    // 70 is less than the 128 data bytes of a sector, so the cut falls within the last sector's
    // data. The header is untouched and still describes the full length.
    truncated.resize(truncated.size() - 70);
    std::vector<SectorRecord> zeroCounts = smallTrack(2, 0, 4);
    for (SectorRecord& s : zeroCounts) s.sectorCount = 0;
    // The five records end up saying 3, 5, 2, 5 and 5 sectors for one and the same track.
    std::vector<SectorRecord> disagreeing = smallTrack(3, 0, 5);
    disagreeing[0].sectorCount = 3;
    disagreeing[2].sectorCount = 2;
    // Sector 1 appears twice under the same address. Size code 1 means 256 bytes, but the first
    // record holds 100 and the last 600.
    std::vector<SectorRecord> odd = {sector(5, 0, 1, 1, 3, 100), sector(5, 0, 1, 1, 3),
                                     sector(5, 0, 2, 1, 3, 600)};
    // A declared size of 16 would put a second image inside the first one's header. The offset 688
    // + 16 + 128 = 832 is exactly the end of a file with one sector: disk header, sector header,
    // data. The short file is one byte less than a disk header.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"standard-3-cylinders.d88", standardDisk(3).build()},
        {"small.d88", small},
        {"three-images.d88", concat({small, standardDisk(1).build(), small})},
        {"truncated.d88", truncated},
        {"header-only.d88", headerOnly(688)},
        {"zero-disk-size.d88", headerOnly(0)},
        {"overlapping-headers.d88", concat({headerOnly(16), Bytes(16, 0)})},
        {"zero-counts.d88", D88ImageBuilder().track(4, zeroCounts).build()},
        {"disagreeing-counts.d88", D88ImageBuilder().track(6, disagreeing).build()},
        {"odd-sizes-and-duplicates.d88", D88ImageBuilder().track(10, odd).build()},
        {"offsets-at-and-past-the-end.d88", D88ImageBuilder()
                                                .track(0, smallTrack(0, 0, 1))
                                                .trackOffset(1, 0xFFFFFFF0u)
                                                .trackOffset(2, 0x7FFFFFFFu)
                                                .trackOffset(3, 688 + 16 + 128)
                                                .build()},
        {"short.d88", Bytes(687, 0x41)},
    };
    for (const auto& seed : seeds) {
        if (!writeFile(dir + "/" + seed.name, seed.bytes)) {
            std::fprintf(stderr, "make-fuzz-seeds: cannot write %s/%s\n", dir.c_str(), seed.name);
            return 1;
        }
    }
    return 0;
}
