// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// make-hash-fixtures DIR: writes D88 files whose images d88list hashes,
// made with the image builder: whole, cut short, chained, with disk sizes
// that break the chain, with tracks out of order, and files of random bytes
// with and without a plausible first header. tests/check-image-hashes.py
// compares d88list's hashes of them with Python's hashlib and zlib.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "D88ImageBuilder.h"

namespace {

// A small generator of its own, so that the files are the same everywhere.
std::uint32_t nextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

Bytes cutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-hash-fixtures DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const Bytes standard = standardDisk().name("STANDARD").writeProtect(0x10).build();
    SectorRecord crc = sector(0, 0, 1, 3, 2);
    crc.status = 0xB0;
    std::vector<std::pair<std::string, Bytes>> files = {
        {"standard.d88", standard},
        {"cut-short.d88", cutTo(standard, 100000)},
        {"header-only.d88", cutTo(standard, 688)},
        {"chain.d88", concat({standardDisk(3).build(), standardDisk(2).name("TWO").build(),
                              cutTo(standardDisk(4).build(), 9000)})},
        {"disk-size-0.d88", D88ImageBuilder().name("ZERO").diskSize(0).build()},
        {"disk-size-100.d88", concat({D88ImageBuilder().diskSize(100).build(), Bytes(900, 0x5A)})},
        {"disk-size-negative.d88",
         concat({D88ImageBuilder().diskSize(0xFFFFFF00u).build(), Bytes(300, 1)})},
        {"disk-size-beyond.d88", D88ImageBuilder().diskSize(1u << 30).build()},
        {"out-of-order.d88", D88ImageBuilder()
                                 .track(9, {sector(4, 1, 1, 3, 2), sector(4, 1, 2, 3, 2)})
                                 .track(0, {crc, sector(0, 0, 2, 3, 2)})
                                 .track(8, {sector(4, 0, 1, 3, 1)})
                                 .build()},
    };
    std::uint32_t state = 20261222u;
    for (int i = 0; i < 12; ++i) {
        Bytes bytes(688 + nextRandom(state) % 20000);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(nextRandom(state));
        // Half of them start with a disk size that fits the file.
        if (i % 2 == 0) {
            putLe32(bytes, 28,
                    static_cast<std::uint32_t>(bytes.size() / static_cast<std::size_t>(1 + i % 3)));
        }
        files.emplace_back("random-" + std::to_string(i) + ".d88", bytes);
    }
    for (const auto& [name, bytes] : files) {
        if (!writeFile(dir + "/" + name, bytes)) {
            std::fprintf(stderr, "make-hash-fixtures: cannot write %s/%s\n", dir.c_str(),
                         name.c_str());
            return 1;
        }
    }
    return 0;
}
