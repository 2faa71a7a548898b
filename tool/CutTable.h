// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The three runs of 1024-byte sectors that the tool cuts out of the first
// image, and the files they go to.
#pragma once

#include <cstdint>

#include "CutBuffer.h"

struct CutEntry {
    const char* fileName;     // output file in the current directory
    std::int32_t trackIndex;  // track of the run's first sector: 2 * c + h
    std::int32_t c;
    std::int32_t h;
    std::int32_t r;
    std::int32_t n;     // size code of every sector of the run
    std::int32_t skip;  // bytes at the start of the run that are read, not written
    std::int32_t size;  // bytes written to the file
};

// The sector numbers of every track side that the runs are read with: R 1 to 5.
constexpr std::int32_t kFirstSector = 1;
constexpr std::int32_t kLastSector = 5;

constexpr CutEntry kCutTable[] = {
    {"OP", 48, 24, 0, 1, 3, 0, 0x3000},
    {"CB", 8, 4, 0, 4, 3, 0, 0x1000},
    {"ED", 56, 28, 0, 1, 3, 0, 0x3000},
};

constexpr bool fitsCutBuffer(const CutEntry* rows, int count) {
    for (int i = 0; i < count; ++i) {
        if (rows[i].skip < 0 || rows[i].size < 0 || rows[i].skip + rows[i].size > kCutBufferSize) {
            return false;
        }
    }
    return true;
}
static_assert(fitsCutBuffer(kCutTable, sizeof kCutTable / sizeof kCutTable[0]),
              "every run must fit the cut buffer");
