// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Cut.h"

CutResult runCut(D88Reader& reader, const CutEntry& entry) {
    CutResult result{};
    // Skipped bytes are read too, so OP asks for 0 + 0x3000 bytes, 12 sectors of 1024.
    result.counted = reader.readSectors(entry.trackIndex, entry.c, entry.h, entry.r, entry.n,
                                        cutBuffer, entry.skip + entry.size, &result.stop);
    result.placed = result.counted + result.stop.bytesCopied;
    result.readError = reader.getFileError();
    reader.clearFileError();
    // Tested before the count, so that a failed read that counted nothing is reported, not passed
    // over as empty.
    if (result.readError != 0) {
        result.action = CutAction::kReadError;
    } else if (result.counted == 0) {
        result.action = CutAction::kSkip;
    } else if (reader.isOpenFile(entry.fileName)) {
        result.action = CutAction::kInputFile;
    } else {
        result.action = CutAction::kWrite;
    }
    return result;
}

void stepRun(std::int32_t& trackIndex, std::int32_t& c, std::int32_t& h, std::int32_t& r) {
    if (r != kLastSector) {
        ++r;
        return;
    }
    // Keeps trackIndex at 2 * c + h: track 49 (C 24, H 1) leads to 50 (C 25, H 0).
    ++trackIndex;
    if (h == 0) {
        h = 1;
    } else {
        h = 0;
        ++c;
    }
    r = kFirstSector;
}
