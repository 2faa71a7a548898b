// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What d88split decides of a D88 file, apart from its messages: which
// images become files of their own and over which bytes, what is left out,
// where quorbel's runs of image 0 read past its end, and the copy of one
// image into its file. Failures come back as values; the driver words them.
#pragma once

#include <cstdint>

#include "d88/D88Reader.h"
#include "tool/Cut.h"
#include "tool/CutTable.h"
#include "tool/OutputFile.h"

namespace d88split {

constexpr int kCutCount = static_cast<int>(sizeof kCutTable / sizeof kCutTable[0]);

// What becomes of one image of the chain.
enum class ImageKind {
    kPart,        // written as a D88 file of its own
    kRepeat,      // it starts where an earlier image does: that one is its file
    kZeroHeader,  // its header is all zero bytes: padding, no disk
    kHeaderGone,  // its header is no longer in the file (the file has shrunk)
    kReadError,   // a read of its header failed
};

struct Image {
    ImageKind kind;
    std::int32_t index;
    std::int64_t offset;
    std::int32_t sameAs;  // kRepeat: the earlier image that starts at this offset
    // The bytes it spans, as d88list hashes it: from its offset for its
    // diskSize, at least its header (a diskSize of 0, below the header or
    // negative spans the header alone).
    std::int64_t extent;
    int readError;  // kReadError: why
};

// Image `index` of the chain that `reader` has open, from its header read
// afresh. The reader's file error is clear on entry, and is left clear.
Image examineImage(D88Reader& reader, std::int32_t index);

// The end of the chain of `count` images: past the furthest extent of any.
// Bytes of the file from there on are after the last image: too few for a
// header, or beyond the 64th image.
std::int64_t chainEnd(const Image* images, std::int32_t count);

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
