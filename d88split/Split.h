// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What d88split decides of a D88 file, apart from its messages and from
// which images become parts (Parts.h): where quorbel's runs of image 0 read
// past its end, and the copy of one image into its file. Failures come back
// as values; the driver words them.
#pragma once

#include <cstdint>

#include "Parts.h"
#include "d88/D88Reader.h"
#include "tool/Cut.h"
#include "tool/CutTable.h"
#include "tool/OutputFile.h"

namespace d88split {

constexpr int kCutCount = static_cast<int>(sizeof kCutTable / sizeof kCutTable[0]);

// A run of quorbel's cuts of image 0 that takes bytes from past the end of
// image 0's extent: the part of image 0 then ends before them, so that
// quorbel cuts that run otherwise from the part than from the whole file.
struct RunPastEnd {
    const CutEntry* entry;
    std::int32_t trackIndex;
    D88Reader::SectorRecord record;  // the first sector of the run that lies past the end
};

struct RunCheck {
    int count;  // runs in `runs`
    RunPastEnd runs[kCutCount];
    int readError;  // a read of the file failed during the runs; 0 for none
};

// Runs quorbel's cuts of image 0 as quorbel runs them (runCut, with the
// sector range kFirstSector to kLastSector), and finds each whose bytes,
// the sector header included, reach past image 0's extent: a sector it
// reads in full, or the part of the sector that stopped it. Leaves image 0
// selected and the reader's file error clear.
RunCheck checkRunsOfImage0(D88Reader& reader);

// The copy of one image into its file.
struct Copy {
    std::int64_t bytes;  // written: the extent, or fewer where the file ends first
    int readError;       // a read of the D88 file failed; 0 for none
    int writeError;      // a write (or the close) of the part failed; 0 for none
};

// Copies `image`'s extent, as far as the file holds it, from `reader`'s
// file into `out`, which is open, replacing what `out` held, through a
// fixed buffer; then closes `out`. On a failure the copy stops there, and
// `out` is left to the caller to discard. The reader's file error is clear
// on entry and left clear.
Copy copyImage(D88Reader& reader, const Image& image, OutputFile& out);

}  // namespace d88split
