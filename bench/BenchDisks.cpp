// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "BenchDisks.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "d88/D88Format.h"
#include "d88/LittleEndian.h"

using namespace d88;  // the format's constants and helpers

namespace {

// 40 cylinders of two sides, each side 250 sectors R 6 to 255 and then R 1
// to 5, all of 1024 bytes.
D88ImageBuilder slowTrackDisk() {
    D88ImageBuilder image;
    for (int c = 0; c < 40; ++c) {
        for (int h = 0; h < 2; ++h) {
            std::vector<SectorRecord> sectors;
            for (int i = 0; i < 255; ++i) {
                // i 0 to 249 gives R 6 to 255, and i 250 to 254 gives R 1 to 5, so the wanted
                // sectors come last on the track.
                const int r = i < 250 ? i + 6 : i - 249;
                sectors.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                         static_cast<std::uint8_t>(r), 3, 255));
            }
            // Tracks are indexed side by side: cylinder 39, side 1 is track 2 * 39 + 1 = 79.
            image.track(2 * c + h, std::move(sectors));
        }
    }
    return image;
}

// Owns one temporary directory: the constructor makes it and the destructor deletes it with its
// contents.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorbel-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the writable, terminated buffer of
        // a non-const string; path is taken only afterwards, once the name is final.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        // The overload with an error_code reports a failure there instead of throwing, which in a
        // destructor would end the process.
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

Bytes standardDiskFile() {
    return standardDisk().name("STANDARD").build();
}

Bytes largeImage() {
    return standardDisk(77, 8).name("LARGE 2HD").mediaType(0x20).build();
}

Bytes sixtyFourImageFile() {
    // Built once and then copied 63 times; with the standard disk in front that makes 1 + 63 = 64
    // images.
    const Bytes large = largeImage();
    std::vector<Bytes> parts{standardDiskFile()};
    parts.insert(parts.end(), 63, large);
    return concat(parts);
}

Bytes slowTrackDiskFile() {
    return slowTrackDisk().name("SLOW TRACKS").build();
}

Bytes noCuttableRunDiskFile() {
    D88ImageBuilder image;
    for (int c = 0; c < 80; ++c) {
        for (int h = 0; h < 2; ++h) {
            std::vector<SectorRecord> sectors;
            for (int r = 1; r <= 18; ++r) {
                sectors.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                         static_cast<std::uint8_t>(r), 2, 18));
            }
            image.track(2 * c + h, std::move(sectors));
        }
    }
    return image.name("NO CUTTABLE RUN").mediaType(0x20).build();
}

Bytes noFirstSectorDiskFile() {
    std::vector<Chs> missing;
    for (int c = 0; c < 40; ++c) {
        for (int h = 0; h < 2; ++h) {
            // R 1 of each side: 40 * 2 = 80 sectors left out.
            missing.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h), 1});
        }
    }
    return standardDisk(40, 5, missing).name("NO R 1").build();
}

// R is stored in one byte, so sectors must not exceed 255: a 256th record would get R 0.
Bytes singleTrackFile(int sectors, int n) {
    std::vector<SectorRecord> records;
    for (int r = 1; r <= sectors; ++r) {
        records.push_back(sector(0, 0, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(n),
                                 static_cast<std::uint16_t>(sectors)));
    }
    return D88ImageBuilder().track(0, std::move(records)).build();
}

std::string scratchFile(const std::string& name, const Bytes& bytes) {
    // Made on the first call and shared by the later ones; as a static it is destroyed at normal
    // exit, so returned paths stay usable until then.
    static ScratchDir dir;
    const std::string path = dir.path + "/" + name;
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

long long sectorDataOffset(const Bytes& file, int trackIndex, int c, int h, int r) {
    // The table's entry counts from the start of its image. The first image starts at offset 0 of
    // the file, so the entry is a file offset as it stands.
    long long at = readLe32(file.data() + kTrackTableOffset + kTrackEntrySize * trackIndex);
    // A whole header must fit before its fields are read.
    while (at + kSectorHeaderSize <= static_cast<long long>(file.size())) {
        const std::uint8_t* header = file.data() + at;
        if (header[0] == c && header[1] == h && header[2] == r) return at + kSectorHeaderSize;
        // Records lie back to back, so a header plus its data size leads to the next one. The walk
        // takes no sector count and can run on into later tracks; comparing C, H and R tells their
        // sectors apart.
        at += kSectorHeaderSize + readLe16(header + kDataSizeOffset);
    }
    return -1;
}

std::vector<long long> diskHeaderOffsets(const Bytes& file) {
    std::vector<long long> offsets;
    long long at = 0;
    while (offsets.size() < static_cast<std::size_t>(kMaxImages)) {
        // Stored before the size check, so the end of a short chain is listed too: a single image
        // of S bytes gives 0 and S. With 64 images the count ends the loop first, and the end is
        // not listed.
        offsets.push_back(at);
        if (at + kDiskHeaderSize > static_cast<long long>(file.size())) break;
        at += readLe32(file.data() + at + kDiskSizeOffset);
    }
    return offsets;
}
