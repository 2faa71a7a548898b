// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The hashes that tell whether an image is a known dump: CRC-32, MD5 and
// SHA-1 of the image as a D88 file of its own, and a SHA-1 of its data that
// a renamed or write-protected copy shares.
//
// An image spans the bytes from its offset for its diskSize, and at least
// its 688-byte header (a diskSize of 0, below 688 or negative spans the
// header alone), as far as the file holds them: an image cut short by the
// file's end is hashed over the bytes that are there. For a file of one
// image whose diskSize is the file's size, crc32, md5 and sha1 are those of
// the whole file.
//
// ImageHasher hashes the bytes while the listing walks the image's tracks,
// as the reader reads them: the hasher takes every run the reader reports
// from its next offset on, reads a gap in front of a run itself, and at the
// end reads what the walk left out. The digests therefore never depend on
// what the walk touched. With the tracks in order no byte is read twice for
// it: the hasher starts with what the reader holds, the image's header
// included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d88/D88Reader.h"
#include "digest/Digests.h"
#include "digest/Hex.h"

namespace d88list {

// The first bytes of an image that its data hash takes as zero: the disk
// name, the reserved bytes and the write-protect flag.
constexpr std::int32_t kDataHashZeroedBytes = d88::kWriteProtectOffset + 1;

struct ImageHashes {
    std::int64_t size;  // the bytes hashed: the image's extent as far as the file holds it
    std::uint8_t crc32[digest::Crc32::kDigestSize];  // most significant byte first
    std::uint8_t md5[digest::Md5::kDigestSize];
    std::uint8_t sha1[digest::Sha1::kDigestSize];
    std::uint8_t
        dataSha1[digest::Sha1::kDigestSize];  // with the first kDataHashZeroedBytes as zero
};

class FileHasher;

// Hashers share one buffer for the bytes they read themselves: a process
// hashes one image at a time.
class ImageHasher {
  public:
    ImageHasher() = default;
    ImageHasher(const ImageHasher&) = delete;
    ImageHasher& operator=(const ImageHasher&) = delete;

    // Starts on the image that `reader` has selected, and makes itself the
    // reader's read observer, which first hands it the bytes the reader
    // holds. The reader must live until finish. False, with nothing
    // started, when no image is selected.
    bool begin(D88Reader& reader);
    // Starts as begin does, but leaves the reader's read observer to the
    // caller: its own observer passes every run on to observe, and hands
    // over the bytes the reader holds (setReadObserver does) before the
    // reader reads again. finish then leaves the observer as it is.
    bool beginFed(D88Reader& reader);
    // Reads what is still missing of the image, stops observing the reader
    // and writes the digests to `hashes`. False when a read of the file
    // failed (the reader's getFileError tells why), or when begin was not
    // called or failed; `hashes` is then left alone.
    bool finish(ImageHashes& hashes);
    // Stops hashing the image without its digests and without reading the
    // rest of it: for a listing that can no longer be written.
    void abandon();

    // Hands every byte it hashes to `file` too, from now on; null: to none.
    void follow(FileHasher* file) { file_ = file; }

    // The observer that begin sets: `context` is the hasher.
    static void observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                        std::int32_t count);

    // The bytes the hasher has read from the file itself, in gaps and at
    // finish, since begin: 0 when the walk delivered every byte.
    std::int64_t bytesReadItself() const { return readItself_; }
    // The bytes of the image still to hash: the most that the hasher can
    // still read itself. 0 when it has not begun, or has finished.
    std::int64_t bytesLeft() const { return reader_ != nullptr ? end_ - next_ : 0; }
    // The bytes that every hasher of the process has handed to the digests,
    // whether their images were finished or not: what proves that an image
    // is hashed once.
    static std::uint64_t bytesTaken() { return taken_; }

  private:
    bool start(D88Reader& reader);
    // Hashes the next `count` bytes of the image, which start at next_.
    void take(const std::uint8_t* bytes, std::int64_t count);
    // Reads and hashes the image's bytes from next_ up to `upTo`.
    void readUpTo(std::int64_t upTo);

    D88Reader* reader_ = nullptr;
    std::int64_t start_ = 0;  // the image's offset in the file
    std::int64_t end_ = 0;    // where its bytes in the file end
    std::int64_t next_ = 0;   // the offset of the next byte to hash
    std::int64_t readItself_ = 0;
    bool failed_ = false;    // a read of the file failed
    bool watching_ = false;  // the hasher is the reader's read observer
    FileHasher* file_ = nullptr;
    digest::Digests digests_;  // the data SHA-1 is its zeroed SHA-1
    static std::uint64_t taken_;
};

// The hashes of a whole file, for the catalogues' entries of a title's disks
// in one file. It follows the image hashers (ImageHasher::follow), which
// hand it their bytes in the file's order, and reads itself only what they
// leave out: bytes before, between and after the images, and images not
// hashed. So with the images in order no byte is read twice for it, and it
// never reads more than the file once. size is the file's; dataSha1 zeroes
// image 0's name and write-protect byte.
class FileHasher {
  public:
    FileHasher() = default;
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Starts on the file that `reader` has open, whose size it tells. False,
    // with nothing started, when it cannot tell it.
    bool begin(D88Reader& reader);
    // `count` bytes at `offset` in the file, as an image hasher hashes them:
    // the bytes before its next one are passed over, a gap in front is read.
    void take(std::int64_t offset, const std::uint8_t* bytes, std::int64_t count);
    // Reads the rest of the file and writes the digests; false as
    // ImageHasher::finish is.
    bool finish(ImageHashes& hashes);
    void abandon();

    std::int64_t bytesReadItself() const { return readItself_; }
    // The most that it can still read itself.
    std::int64_t bytesLeft() const { return reader_ != nullptr ? end_ - next_ : 0; }

  private:
    void readUpTo(std::int64_t upTo);

    D88Reader* reader_ = nullptr;
    std::int64_t end_ = 0;
    std::int64_t next_ = 0;
    std::int64_t readItself_ = 0;
    bool failed_ = false;
    digest::Digests digests_;
};

}  // namespace d88list
