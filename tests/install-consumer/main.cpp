// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Prints the image count and the first image's name and track 0 listing.
#include <cstdio>

#include "d88/D88Reader.h"

int main(int argc, char** argv) {
    static D88Reader reader;
    if (argc != 2 || !reader.open(argv[1]) || !reader.selectImage(0)) return 1;
    std::uint8_t ids[64];
    const std::int32_t listed = reader.listSectorIds(0, ids, sizeof ids);
    std::printf("%d %s %d\n", static_cast<int>(reader.getImageCount()), reader.getDiskName(),
                static_cast<int>(listed / 4));
    return 0;
}
