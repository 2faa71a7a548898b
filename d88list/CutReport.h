// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What quorbel cuts from a D88 file, found by running its cut table on the
// same reader in the same way: image 0, the sector range 1 to 5, each run
// into the start of the one cut buffer, which is never cleared. So the
// report says what quorbel does, and why, from the reader's own answers.
#pragma once

#include <cstdint>

#include "d88/D88Reader.h"
#include "tool/Cut.h"
#include "tool/CutTable.h"

namespace d88list {

constexpr int kCutCount = static_cast<int>(sizeof kCutTable / sizeof kCutTable[0]);

// Why a run did not deliver every sector it wants.
enum class CutReason { kNone, kNoImage, kNoTrack, kNoSector, kShortSector, kReadError };

// A part of an output file that this run did not read: bytes `from` to
// `to` (inclusive, counted in the file) hold what an earlier cut's run left
// in the buffer (`source`, an index into kCutTable) or zero bytes (-1).
struct FillerPart {
    std::int32_t from, to;
    int source;
};

struct CutReport {
    const CutEntry* entry;
    std::int32_t sectorsWanted;  // the chunks of skip + size bytes
    std::int32_t sectorsRead;    // the chunks read in full
    std::int32_t bytesFromDisk;  // the file's bytes that this run read, the stopping
                                 // sector's part included
    std::int32_t stopBytes;      // of those, the bytes of the sector that stopped the run
    bool written;                // quorbel writes the file
    bool inputFile;              // quorbel refuses to write it: the name is the D88 file
    CutReason reason;            // kNone when the run was read whole
    D88Reader::RunStop stop;     // where the run stopped; its first sector for kNoImage, and
                                 // for a read that failed while the run went on
    int fillerCount;
    FillerPart filler[kCutCount + 1];  // the rest of the file, in order
};

// Keeps the reader's error in `fileError` if that holds none yet, clears the
// reader's, and returns it: each step's failure is laid to that step, and the
// first of them is the one reported.
int takeFileError(D88Reader& reader, int& fileError);

// Runs every row of kCutTable through runCut, as quorbel does, in the
// current directory, and fills `reports`. Reads
// into cutBuffer. `fileError` holds the first read error seen so far (0 for
// none) and is kept up to date: the reader's error is cleared before each
// run, so that a failure is laid to the run that met it.
void reportCuts(D88Reader& reader, CutReport (&reports)[kCutCount], int& fileError);

}  // namespace d88list
