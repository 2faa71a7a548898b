#include "BenchDisks.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "d88/D88Format.h"
#include "d88/LittleEndian.h"

namespace {

D88ImageBuilder disk(int cylinders, int sectorsPerSide, bool wantedLast) {
    D88ImageBuilder image;
    for (int c = 0; c < cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            std::vector<SectorRecord> sectors;
            const auto add = [&](int r) {
                sectors.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                         static_cast<std::uint8_t>(r), 3,
                                         static_cast<std::uint16_t>(sectorsPerSide)));
            };
            if (wantedLast) {
                for (int r = 6; r <= 255; ++r) add(r);
                for (int r = 1; r <= 5; ++r) add(r);
            } else {
                for (int r = 1; r <= sectorsPerSide; ++r) add(r);
            }
            image.track(2 * c + h, std::move(sectors));
        }
    }
    return image;
}

struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorbel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

Bytes standardDiskFile() {
    return standardDisk().name("STANDARD").build();
}

Bytes largeImage() {
    return disk(77, 8, false).name("LARGE 2HD").mediaType(0x20).build();
}

Bytes sixtyFourImageFile() {
    const Bytes large = largeImage();
    std::vector<Bytes> parts{standardDiskFile()};
    parts.insert(parts.end(), 63, large);
    return concat(parts);
}

Bytes slowTrackDiskFile() {
    return disk(40, 255, true).name("SLOW TRACKS").build();
}

Bytes singleTrackFile(int sectors, int n) {
    std::vector<SectorRecord> records;
    for (int r = 1; r <= sectors; ++r) {
        records.push_back(sector(0, 0, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(n),
                                 static_cast<std::uint16_t>(sectors)));
    }
    return D88ImageBuilder().track(0, std::move(records)).build();
}

std::string scratchFile(const std::string& name, const Bytes& bytes) {
    static ScratchDir dir;
    const std::string path = dir.path + "/" + name;
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

long long sectorDataOffset(const Bytes& file, int trackIndex, int c, int h, int r) {
    long long at = readLe32(file.data() + kTrackTableOffset + kTrackEntrySize * trackIndex);
    while (at + kSectorHeaderSize <= static_cast<long long>(file.size())) {
        const std::uint8_t* header = file.data() + at;
        if (header[0] == c && header[1] == h && header[2] == r) return at + kSectorHeaderSize;
        at += kSectorHeaderSize + readLe16(header + kDataSizeOffset);
    }
    return -1;
}
