// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Split.h"

namespace d88split {

namespace {

using d88::kDiskHeaderSize;
using d88::kSectorHeaderSize;

// The buffer every copy goes through: one at a time.
alignas(64) std::uint8_t copyBuffer[256 * 1024];

// The reader's file error, cleared.
int takeFileError(D88Reader& reader) {
    const int error = reader.getFileError();
    reader.clearFileError();
    return error;
}

}  // namespace

RunCheck checkRunsOfImage0(D88Reader& reader) {
    RunCheck check{};
    const bool selected = reader.selectImage(0);
    check.readError = takeFileError(reader);
    if (!selected) return check;
    reader.setSectorRange(kFirstSector, kLastSector);
    const std::int64_t imageEnd = reader.getImageOffset() + extentOf(reader.getDiskSize());
    for (const CutEntry& entry : kCutTable) {
        const CutResult cut = runCut(reader, entry);
        if (cut.readError != 0) {
            if (check.readError == 0) check.readError = cut.readError;
            continue;
        }
        // The sectors read in full, in run order, each as far as the run
        // took it: a record reaches past the end where its header and the
        // bytes of its data taken do.
        const std::int32_t length = entry.skip + entry.size;
        const std::int32_t chunk = 128 << entry.n;
        std::int32_t track = entry.trackIndex, c = entry.c, h = entry.h, r = entry.r;
        RunPastEnd past{&entry, -1, {}};
        for (std::int32_t taken = 0; taken < cut.counted && past.trackIndex < 0;) {
            const std::int32_t bytes = length - taken < chunk ? length - taken : chunk;
            D88Reader::SectorRecord record{};
            if (reader.findSector(track, c, h, r, entry.n, &record) !=
                D88Reader::SectorStatus::kFound) {
                break;  // the file changed under the run: nothing to tell
            }
            if (record.offset + kSectorHeaderSize + bytes > imageEnd) {
                past = {&entry, track, record};
            }
            taken += bytes;
            stepRun(track, c, h, r);
        }
        // The sector that stopped the run, where the run placed bytes of it.
        const D88Reader::RunStop& stop = cut.stop;
        if (past.trackIndex < 0 && stop.status == D88Reader::SectorStatus::kShortSector &&
            stop.bytesCopied > 0) {
            D88Reader::SectorRecord record{};
            if (reader.findSector(stop.trackIndex, stop.c, stop.h, stop.r, stop.n, &record) ==
                    D88Reader::SectorStatus::kFound &&
                record.offset + kSectorHeaderSize + stop.bytesCopied > imageEnd) {
                past = {&entry, stop.trackIndex, record};
            }
        }
        if (const int error = takeFileError(reader)) {
            if (check.readError == 0) check.readError = error;
            continue;
        }
        if (past.trackIndex >= 0) check.runs[check.count++] = past;
    }
    return check;
}

Copy copyImage(D88Reader& reader, const Image& image, OutputFile& out) {
    Copy copy{};
    // Nothing written yet: the file opened is emptied of what it held.
    copy.writeError = out.replaceWith(copyBuffer, 0);
    while (copy.writeError == 0 && copy.bytes < image.extent) {
        const std::int64_t left = image.extent - copy.bytes;
        const std::int32_t wanted = static_cast<std::int32_t>(
            left < std::int64_t{sizeof copyBuffer} ? left : std::int64_t{sizeof copyBuffer});
        const std::int32_t got =
            reader.readFileBytes(image.offset + copy.bytes, copyBuffer, wanted);
        if (got < 0) {
            copy.readError = takeFileError(reader);
            return copy;
        }
        copy.writeError = out.append(copyBuffer, static_cast<std::size_t>(got));
        if (copy.writeError == 0) copy.bytes += got;
        // The file ends here: so does the image.
        if (got < wanted) break;
    }
    const int closed = out.close();
    if (copy.writeError == 0) copy.writeError = closed;
    return copy;
}

}  // namespace d88split
