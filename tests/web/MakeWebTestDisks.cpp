// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes the disks that the page's browser test chooses, into a directory:
// the standard disk, four damaged ones (OP's run cannot start, the file is
// cut short inside OP's run, a data CRC error in OP's run, and one with that
// error, no ED and bytes after its image), one whose track 49 has an entry
// of 0, one of 16 sectors a side, the chain of 64
// images, a small file whose listing would be huge, a disk of 1024 records on
// every track, a chain of images that overlap, two chains of images that
// differ (for each image as a file of its own), an empty file and a text file.
#include <cstdio>
#include <string>

#include "D88ImageBuilder.h"
#include "d88/D88Format.h"
#include "d88/LittleEndian.h"

namespace {

// Where a record of the standard disk (five 1024-byte sectors a side) starts.
std::size_t recordOffset(int c, int h, int r) {
    constexpr std::size_t kHeader = 688;
    constexpr std::size_t kRecord = 16 + 1024;
    return kHeader + static_cast<std::size_t>(2 * c + h) * 5 * kRecord +
           static_cast<std::size_t>(r - 1) * kRecord;
}

Bytes crcErrorDisk() {
    Bytes disk = standardDisk().name("CRC ERROR").build();
    disk.at(recordOffset(24, 0, 3) + 8) = 0xB0;  // the record header's status byte
    return disk;
}

// OP incomplete for a CRC error, ED not written, and a remark on the 100
// bytes after the image, too few for a header.
Bytes mixedDisk() {
    Bytes disk = standardDisk(40, 5, {{28, 0, 1}}).name("MIXED").build();
    disk.at(recordOffset(24, 0, 3) + 8) = 0xB0;  // track 48 lies before ED's missing sector
    disk.resize(disk.size() + 100, 0);
    return disk;
}

Bytes cutShortDisk() {
    Bytes disk = standardDisk().name("CUT SHORT").build();
    // 500 bytes into the data of sector 24 0 3 3.
    disk.resize(recordOffset(24, 0, 3) + 16 + 500);
    return disk;
}

// A small file whose listing would be huge: all 164 track offsets point at
// one track of 1024 empty records.
Bytes loopingTracks() {
    std::vector<SectorRecord> records;
    for (int i = 0; i < 1024; ++i) {
        records.push_back(sector(0, 0, static_cast<std::uint8_t>(i), 0, 1024, 0));
    }
    D88ImageBuilder disk;
    disk.name("LOOP").track(0, records);
    for (int t = 1; t < 164; ++t) disk.trackOffset(t, 688);
    return disk.build();
}

Bytes chainOf64() {
    const Bytes one = standardDisk(80, 8).name("CHAIN").build();
    std::vector<Bytes> images(64, one);
    return concat(images);
}

// As many records as the listing takes from a track, on all 164 tracks:
// 167,936 cells for the map, in 45.7 MB.
Bytes recordsOf1024() {
    D88ImageBuilder disk;
    disk.name("1024 RECORDS");
    for (int t = 0; t < d88::kTrackCount; ++t) {
        std::vector<SectorRecord> records;
        for (int i = 0; i < 1024; ++i) {
            records.push_back(sector(static_cast<std::uint8_t>(t >> 1),
                                     static_cast<std::uint8_t>(t & 1), static_cast<std::uint8_t>(i),
                                     1, 1024));
        }
        disk.track(t, records);
    }
    return disk.build();
}

// 32 images over one standard disk's tracks: 16 headers in front of the
// tracks and 16 behind them. Each header in front (image 2j) has a disk size
// that reaches past the tracks to its partner behind (image 2j + 1), whose
// negative size jumps back to the next header in front. Every even image
// spans nearly the whole file and lists the same tracks.
Bytes overlappingImages() {
    constexpr int kPairs = 16;
    constexpr std::uint32_t kHeader = d88::kDiskHeaderSize;
    const Bytes disk = standardDisk().name("OVERLAP").build();
    const Bytes header(disk.begin(), disk.begin() + kHeader);
    const Bytes tracks(disk.begin() + kHeader, disk.end());
    const std::uint32_t front = kPairs * kHeader;
    // From a header in front to its partner behind.
    const std::uint32_t span = front + static_cast<std::uint32_t>(tracks.size());
    Bytes fronts, backs;
    for (std::uint32_t j = 0; j < kPairs; ++j) {
        Bytes even = header;
        putLe32(even, d88::kDiskSizeOffset, span);
        for (int t = 0; t < d88::kTrackCount; ++t) {
            const std::size_t entry = d88::kTrackTableOffset + 4 * static_cast<std::size_t>(t);
            const auto stored = static_cast<std::uint32_t>(d88::readLe32(even.data() + entry));
            // The same tracks, seen from this header's place.
            if (stored != 0) putLe32(even, entry, stored - kHeader + front - j * kHeader);
        }
        Bytes odd = header;
        for (int t = 0; t < d88::kTrackCount; ++t) {
            putLe32(odd, d88::kTrackTableOffset + 4 * static_cast<std::size_t>(t), 0);
        }
        // Back to the next header in front; the last one ends the chain at the file's end.
        putLe32(odd, d88::kDiskSizeOffset, j + 1 < kPairs ? kHeader - span : kHeader);
        fronts.insert(fronts.end(), even.begin(), even.end());
        backs.insert(backs.end(), odd.begin(), odd.end());
    }
    return concat({fronts, tracks, backs});
}

// Two disks that cut differently (image 1 has no OP), a header of zero
// bytes, which the images after it repeat, and 100 bytes after the last image.
Bytes chainOfParts() {
    return concat({standardDisk().name("PART ZERO").build(),
                   standardDisk(40, 5, {{24, 0, 1}}).name("PART ONE").build(), Bytes(688, 0),
                   Bytes(100, 0xE5)});
}

// Two disks, the second cut short by the file's end 1000 bytes before its own.
Bytes chainCutShort() {
    Bytes second = standardDisk().name("PART SHORT").build();
    second.resize(second.size() - 1000);
    return concat({standardDisk(40, 5, {{28, 0, 1}}).name("PART ZERO").build(), second});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-web-test-disks DIRECTORY\n", stderr);
        return 1;
    }
    const std::string dir = argv[1];
    const std::string text = "This is a text file, not a disk image.\n";
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"standard.d88", standardDisk().name("SAMPLE").build()},
        {"op-missing.d88", standardDisk(40, 5, {{24, 0, 1}}).name("NO OP").build()},
        {"cut-short.d88", cutShortDisk()},
        {"crc-error.d88", crcErrorDisk()},
        {"mixed.d88", mixedDisk()},
        {"gap.d88", standardDisk().name("GAP").trackOffset(49, 0).build()},
        {"sixteen.d88", standardDisk(40, 16).name("SIXTEEN").build()},
        {"chain-64.d88", chainOf64()},
        {"looping-tracks.d88", loopingTracks()},
        {"records-1024.d88", recordsOf1024()},
        {"overlapping-images.d88", overlappingImages()},
        {"chain-parts.d88", chainOfParts()},
        {"chain-short.d88", chainCutShort()},
        {"empty.d88", {}},
        {"text.txt", Bytes(text.begin(), text.end())},
        // A Japanese name: the page opens any name.
        {"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88",
         standardDisk().name("DISK").build()},
    };
    for (const auto& file : files) {
        if (!writeFile(dir + "/" + file.name, file.bytes)) {
            std::fprintf(stderr, "make-web-test-disks: cannot write %s/%s\n", dir.c_str(),
                         file.name);
            return 1;
        }
    }
    return 0;
}
