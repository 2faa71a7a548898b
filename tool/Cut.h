// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// One row of the cut table, run as quorbel runs it, and what quorbel does
// with it. quorbel does only the file I/O around this decision; d88list
// reports the same decision, so the two cannot drift apart.
#pragma once

#include <cstdint>

#include "CutTable.h"
#include "d88/D88Reader.h"

// What quorbel does with one row.
enum class CutAction {
    kWrite,      // announce the file, then create it with the row's bytes
    kSkip,       // the run delivered nothing: no line, and no file is touched
    kReadError,  // the D88 file failed to deliver bytes during the run: its
                 // bytes might not be the disk's, so no file is touched; reported
    kInputFile,  // the output name is the D88 file being read: writing it would
                 // destroy the disk, so it is left as it is; reported
};

struct CutResult {
    CutAction action;
    std::int32_t counted;     // the bytes readSectors counted: whole chunks only
    std::int32_t placed;      // the bytes this run placed at the start of cutBuffer:
                              // the counted ones and the stopping sector's part
    D88Reader::RunStop stop;  // where the run stopped, as the reader tells it
    int readError;            // the reader's file error after the run; 0 for none
};

// Reads the run of `entry` with `reader` into cutBuffer, from its first byte
// on, and decides what quorbel does with it. The reader has its image
// selected and its sector range set, and its file error is clear: the
// caller has taken any earlier one. The run's own error is returned in
// readError and cleared from the reader. Only a run that delivered bytes and
// met no read error is looked at as a file to write: its output name, as
// the system resolves it from the current directory (links followed), is
// compared with the file the reader has open.
CutResult runCut(D88Reader& reader, const CutEntry& entry);

// Moves (trackIndex, c, h, r) on to the sector that a run of readSectors
// reads next over the sector range kFirstSector to kLastSector: R + 1 on the
// same side, and after kLastSector R kFirstSector of the next side (the
// track index + 1, H flipped, C + 1 after H 1).
void stepRun(std::int32_t& trackIndex, std::int32_t& c, std::int32_t& h, std::int32_t& r);
