// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Cut.h"

CutResult runCut(D88Reader& reader, const CutEntry& entry) {
    CutResult result{};
    result.counted = reader.readSectors(entry.trackIndex, entry.c, entry.h, entry.r, entry.n,
                                        cutBuffer, entry.skip + entry.size, &result.stop);
    result.placed = result.counted + result.stop.bytesCopied;
    result.readError = reader.getFileError();
    reader.clearFileError();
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
