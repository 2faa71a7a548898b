// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Parts.h"

namespace d88split {

using d88::kDiskHeaderSize;

std::int64_t extentOf(std::int32_t diskSize) {
    return diskSize < kDiskHeaderSize ? kDiskHeaderSize : diskSize;
}

Image examineImage(D88Reader& reader, std::int32_t index) {
    Image image{};
    image.index = index;
    image.offset = reader.getImageStart(index);
    image.sameAs = -1;
    image.extent = kDiskHeaderSize;
    for (std::int32_t earlier = 0; earlier < index; ++earlier) {
        if (reader.getImageStart(earlier) == image.offset) {
            image.kind = ImageKind::kRepeat;
            image.sameAs = earlier;
            return image;
        }
    }
    std::uint8_t header[kDiskHeaderSize];
    const std::int32_t got = reader.readFileBytes(image.offset, header, kDiskHeaderSize);
    if (got < 0) {
        image.kind = ImageKind::kReadError;
        image.readError = reader.getFileError();
        reader.clearFileError();
        return image;
    }
    // The enumeration read the whole header: a file that no longer holds it
    // has shrunk since, and bytes it does not deliver are never a header.
    if (got < kDiskHeaderSize) {
        image.kind = ImageKind::kHeaderGone;
        return image;
    }
    image.extent = extentOf(d88::readLe32(header + d88::kDiskSizeOffset));
    bool zero = true;
    for (std::int32_t k = 0; k < kDiskHeaderSize && zero; ++k) zero = header[k] == 0;
    image.kind = zero ? ImageKind::kZeroHeader : ImageKind::kPart;
    // The file's end cuts an image short; where its length is not known,
    // the copy finds out.
    const std::int64_t size = reader.getFileSize();
    const std::int64_t left = size - image.offset;
    image.inFile = size < 0 || left > image.extent ? image.extent : left;
    return image;
}

std::int64_t chainEnd(const Image* images, std::int32_t count) {
    std::int64_t end = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        // A repeat spans what its first image does.
        const Image& image =
            images[k].kind == ImageKind::kRepeat ? images[images[k].sameAs] : images[k];
        if (image.offset + image.extent > end) end = image.offset + image.extent;
    }
    return end;
}

std::int64_t afterLastImage(const Image* images, std::int32_t count, bool countedWhole,
                            std::int64_t fileSize) {
    if (!countedWhole) return -1;
    for (std::int32_t k = 0; k < count; ++k) {
        // An image whose header was not read spans what is not known.
        if (images[k].kind == ImageKind::kReadError || images[k].kind == ImageKind::kHeaderGone) {
            return -1;
        }
    }
    const std::int64_t end = chainEnd(images, count);
    return end < fileSize ? end : -1;
}

}  // namespace d88split
