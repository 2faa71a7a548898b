// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Which images of a D88 file d88split writes as files of their own, over
// which bytes, and why it leaves out the others. The page offers the same
// parts for download from this one decision.
#pragma once

#include <cstdint>

#include "d88/D88Reader.h"

namespace d88split {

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
    // kPart: the bytes of the extent that the file holds; fewer than
    // `extent` where the file's end cuts the image short.
    std::int64_t inFile;
};

// The bytes that an image of disk size `diskSize` spans: its diskSize, at
// least its header.
std::int64_t extentOf(std::int32_t diskSize);

// Image `index` of the chain that `reader` has open, from its header read
// afresh. The reader's file error is clear on entry, and is left clear.
Image examineImage(D88Reader& reader, std::int32_t index);

// The end of the chain of `count` images: past the furthest extent of any.
// Bytes of the file from there on are after the last image: too few for a
// header, or beyond the 64th image.
std::int64_t chainEnd(const Image* images, std::int32_t count);

// Where the bytes after the last image start, when there are any and the
// chain is known whole: its end, else -1. It is not known whole where a read
// failed while the images were counted (`countedWhole` false) or an image's
// header was not read.
std::int64_t afterLastImage(const Image* images, std::int32_t count, bool countedWhole,
                            std::int64_t fileSize);

}  // namespace d88split
