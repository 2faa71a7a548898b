// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Prints the image count and the first image's name and track 0 listing. It
// declares names of its own that the library also uses inside its
// namespace: the installed headers must leave them free.
#include <cstdio>

#include "d88/D88Reader.h"

class FileStream {};
int readLe16(int value) {
    return value;
}
constexpr int kTrackCount = 2;

int main(int argc, char** argv) {
    static D88Reader reader;
    if (argc != 2 || !reader.open(argv[1]) || !reader.selectImage(0)) return 1;
    std::uint8_t ids[64];
    const std::int32_t listed = reader.listSectorIds(0, ids, sizeof ids);
    FileStream unused;
    (void)unused;
    std::printf("%d %s %d %d\n", static_cast<int>(reader.getImageCount()), reader.getDiskName(),
                static_cast<int>(listed / 4), readLe16(kTrackCount) + d88::kTrackCount);
    return 0;
}
