// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "ImageHashes.h"

namespace d88list {

namespace {

// Where the hasher reads the bytes that the walk did not deliver. One at a
// time: the hashers of a process run one after another.
alignas(64) std::uint8_t gapBuffer[65536];
// The whole file's hasher reads its gaps apart from the image hasher's: it
// may read while the image hasher hands it bytes from gapBuffer.
alignas(64) std::uint8_t fileGapBuffer[65536];

// The most that a walk of sector records in stored order passes over between
// two reads: a header and the largest data size.
constexpr std::int64_t kLargestSkip = d88::kSectorHeaderSize + 65535;

}  // namespace

std::uint64_t ImageHasher::taken_ = 0;

bool ImageHasher::begin(D88Reader& reader) {
    if (!start(reader)) return false;
    watching_ = true;
    reader.setReadObserver(&ImageHasher::observe, this);
    return true;
}

bool ImageHasher::beginFed(D88Reader& reader) {
    if (!start(reader)) return false;
    watching_ = false;
    return true;
}

bool ImageHasher::start(D88Reader& reader) {
    // The media type is -1 while no image is selected.
    const std::int64_t offset = reader.getImageOffset();
    if (reader.getMediaType() < 0 || offset < 0) return false;
    const std::int32_t diskSize = reader.getDiskSize();
    const std::int64_t extent = diskSize < d88::kDiskHeaderSize ? d88::kDiskHeaderSize : diskSize;
    reader_ = &reader;
    start_ = offset;
    next_ = offset;
    end_ = offset + extent;
    // The file's end as it is now bounds the image; reads tell if it moves.
    const std::int64_t fileSize = reader.getFileSize();
    if (fileSize >= 0 && fileSize < end_) end_ = fileSize < start_ ? start_ : fileSize;
    readItself_ = 0;
    failed_ = false;
    digests_.begin(end_ - start_, kDataHashZeroedBytes);
    return true;
}

void ImageHasher::observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                          std::int32_t count) {
    ImageHasher& hasher = *static_cast<ImageHasher*>(context);
    // A run past the image's end leaves the rest to finish: the walk may
    // still deliver it.
    if (hasher.failed_ || offset >= hasher.end_) return;
    // A run far past the next byte is left alone: the walk is elsewhere (the
    // window that an earlier read left, or a track out of order), and an
    // in-order walk delivers that run again, or finish reads it. Only the
    // gap that a walk in order leaves, sector data it skipped beyond the
    // window (a record's header and its largest data at most), is read now.
    if (offset - hasher.next_ > kLargestSkip) return;
    // A run that starts past the next byte leaves a gap to read first.
    if (offset > hasher.next_) {
        hasher.readUpTo(offset);
        if (hasher.failed_ || hasher.next_ < offset) return;
    }
    std::int64_t runEnd = offset + count;
    if (runEnd > hasher.end_) runEnd = hasher.end_;
    if (runEnd <= hasher.next_) return;
    hasher.take(bytes + (hasher.next_ - offset), runEnd - hasher.next_);
}

void ImageHasher::readUpTo(std::int64_t upTo) {
    while (next_ < upTo) {
        const std::int64_t left = upTo - next_;
        const std::int32_t wanted = static_cast<std::int32_t>(
            left < std::int64_t{sizeof gapBuffer} ? left : std::int64_t{sizeof gapBuffer});
        const std::int32_t got = reader_->readFileBytes(next_, gapBuffer, wanted);
        if (got < 0) {
            failed_ = true;
            return;
        }
        readItself_ += got;
        take(gapBuffer, got);
        // The file ends here, earlier than it did: so does the image.
        if (got < wanted) {
            end_ = next_;
            return;
        }
    }
}

void ImageHasher::take(const std::uint8_t* bytes, std::int64_t count) {
    if (file_ != nullptr) file_->take(next_, bytes, count);
    digests_.update(bytes, static_cast<std::size_t>(count));
    next_ += count;
    taken_ += static_cast<std::uint64_t>(count);
}

bool ImageHasher::finish(ImageHashes& hashes) {
    if (reader_ == nullptr) return false;
    if (watching_) reader_->setReadObserver(nullptr, nullptr);
    watching_ = false;
    readUpTo(end_);
    reader_ = nullptr;
    if (failed_) {
        digests_.cancel();
        return false;
    }
    hashes.size = next_ - start_;
    digests_.finish(hashes.crc32, hashes.md5, hashes.sha1, hashes.dataSha1);
    return true;
}

void ImageHasher::abandon() {
    if (reader_ == nullptr) return;
    if (watching_) reader_->setReadObserver(nullptr, nullptr);
    watching_ = false;
    reader_ = nullptr;
    digests_.cancel();
}

bool FileHasher::begin(D88Reader& reader) {
    const std::int64_t size = reader.getFileSize();
    if (size < 0) return false;
    reader_ = &reader;
    end_ = size;
    next_ = 0;
    readItself_ = 0;
    failed_ = false;
    digests_.begin(size, kDataHashZeroedBytes);
    return true;
}

void FileHasher::take(std::int64_t offset, const std::uint8_t* bytes, std::int64_t count) {
    if (reader_ == nullptr || failed_ || offset >= end_) return;
    if (offset > next_) {
        readUpTo(offset);
        if (failed_ || next_ < offset) return;
    }
    std::int64_t runEnd = offset + count;
    if (runEnd > end_) runEnd = end_;
    if (runEnd <= next_) return;
    digests_.update(bytes + (next_ - offset), static_cast<std::size_t>(runEnd - next_));
    next_ = runEnd;
}

void FileHasher::readUpTo(std::int64_t upTo) {
    while (next_ < upTo) {
        const std::int64_t left = upTo - next_;
        const std::int32_t wanted = static_cast<std::int32_t>(
            left < std::int64_t{sizeof fileGapBuffer} ? left : std::int64_t{sizeof fileGapBuffer});
        const std::int32_t got = reader_->readFileBytes(next_, fileGapBuffer, wanted);
        if (got < 0) {
            failed_ = true;
            return;
        }
        readItself_ += got;
        digests_.update(fileGapBuffer, static_cast<std::size_t>(got));
        next_ += got;
        if (got < wanted) {
            end_ = next_;
            return;
        }
    }
}

bool FileHasher::finish(ImageHashes& hashes) {
    if (reader_ == nullptr) return false;
    readUpTo(end_);
    reader_ = nullptr;
    if (failed_) {
        digests_.cancel();
        return false;
    }
    hashes.size = next_;
    digests_.finish(hashes.crc32, hashes.md5, hashes.sha1, hashes.dataSha1);
    return true;
}

void FileHasher::abandon() {
    if (reader_ == nullptr) return;
    reader_ = nullptr;
    digests_.cancel();
}

}  // namespace d88list
