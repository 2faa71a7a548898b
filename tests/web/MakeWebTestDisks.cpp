// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes the disks that the page's browser test chooses, into a directory:
// the standard disk, three damaged ones (OP's run cannot start, the file is
// cut short inside OP's run, a data CRC error in OP's run), the chain of 64
// images, a small file whose listing would be huge, an empty file and a text
// file.
#include <cstdio>
#include <string>

#include "D88ImageBuilder.h"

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
        {"chain-64.d88", chainOf64()},
        {"looping-tracks.d88", loopingTracks()},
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
