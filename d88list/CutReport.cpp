// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CutReport.h"

namespace d88list {

// Replays the cut table row by row and works out where each output file's bytes come from.
// reportCuts selects image 0 and the sector range, lets runCut do each row, then turns its
// counters into a reason, byte counts and filler parts. The rows must run in table order, since a
// row's filler is worked out from the placed counts of the rows before it.
int takeFileError(D88Reader& reader, int& fileError) {
    const int error = reader.getFileError();
    if (fileError == 0) fileError = error;
    reader.clearFileError();
    return error;
}

namespace {

CutReason reasonOf(D88Reader::SectorStatus status) {
    switch (status) {
        case D88Reader::SectorStatus::kFound:
            return CutReason::kNone;
        case D88Reader::SectorStatus::kNoTrack:
            return CutReason::kNoTrack;
        case D88Reader::SectorStatus::kNoSector:
            return CutReason::kNoSector;
        case D88Reader::SectorStatus::kShortSector:
            return CutReason::kShortSector;
        case D88Reader::SectorStatus::kReadError:
            break;
    }
    return CutReason::kReadError;
}

}  // namespace

void reportCuts(D88Reader& reader, CutReport (&reports)[kCutCount], int& fileError) {
    takeFileError(reader, fileError);
    const bool selected = reader.selectImage(0);
    // Taken apart from any older error, so that a selection that failed to read can be told from a
    // file without an image 0.
    const bool selectionFailedToRead = takeFileError(reader, fileError) != 0;
    reader.setSectorRange(1, 5);

    // The bytes of cutBuffer, from its start, that each run has placed there.
    std::int32_t placed[kCutCount] = {};
    for (int row = 0; row < kCutCount; ++row) {
        const CutEntry& entry = kCutTable[row];
        CutReport& report = reports[row];
        report = CutReport{};
        report.entry = &entry;
        const std::int32_t length = entry.skip + entry.size;
        const std::int32_t chunk = 128 << entry.n;
        // Rounded up to whole sectors: skip 100 and size 200 with n 1 make (300 + 255) / 256 = 2.
        report.sectorsWanted = (length + chunk - 1) / chunk;

        const CutResult cut = runCut(reader, entry);
        const std::int32_t got = cut.counted;
        report.stop = cut.stop;
        const bool readFailed = cut.action == CutAction::kReadError;
        if (fileError == 0) fileError = cut.readError;
        placed[row] = cut.placed;
        report.sectorsRead = got / chunk;
        report.reason = reasonOf(report.stop.status);
        if (!selected)
            report.reason = selectionFailedToRead ? CutReason::kReadError : CutReason::kNoImage;
        // Set last, so a failed read replaces both kNoImage and the reason drawn from the stop
        // status.
        if (readFailed) report.reason = CutReason::kReadError;
        if (report.reason != CutReason::kNone &&
            report.stop.status == D88Reader::SectorStatus::kFound) {
            // The status stays kFound even here, so whether the run was whole must be told from
            // the reason.
            report.stop = {
                report.stop.status, entry.trackIndex, entry.c, entry.h, entry.r, entry.n, 0};
        }
        report.written = cut.action == CutAction::kWrite;
        report.inputFile = cut.action == CutAction::kInputFile;

        const std::int32_t end = entry.skip + entry.size;
        auto inFile = [&](std::int32_t at) {
            // With skip 16 and size 100, positions 10, 50 and 200 in the buffer become 0, 34 and
            // 100 in the file.
            const std::int32_t clamped = at < entry.skip ? entry.skip : at > end ? end : at;
            return clamped - entry.skip;
        };
        report.bytesFromDisk = inFile(placed[row]);
        report.stopBytes = report.bytesFromDisk - inFile(got);

        // The rest of the file is what the latest earlier run left in the
        // buffer there, or zero bytes beyond every earlier run.
        std::int32_t covered = entry.skip + report.bytesFromDisk;
        // Nearest run first, as it overwrote the older ones. With skip 0, end 1000, covered 200
        // and earlier runs that placed 800 and then 600 bytes, the parts are 200 to 599, 600 to
        // 799, and zero bytes from 800 to 999.
        for (int earlier = row - 1; earlier >= 0 && covered < end; --earlier) {
            if (placed[earlier] <= covered) continue;
            const std::int32_t upTo = placed[earlier] < end ? placed[earlier] : end;
            report.filler[report.fillerCount++] = {covered - entry.skip, upTo - entry.skip - 1,
                                                   earlier};
            covered = upTo;
        }
        if (covered < end) {
            // Each earlier row adds at most one part and this line one more, so the parts fit in
            // filler.
            report.filler[report.fillerCount++] = {covered - entry.skip, end - entry.skip - 1, -1};
        }
    }
}

}  // namespace d88list
