// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The hashes of an image equal those computed straight over its bytes in
// the file, however the walk went, and hashing reads no byte twice when
// the tracks lie in order.
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "d88list/ImageHashes.h"

using namespace d88;  // the format's constants and helpers
using d88list::ImageHasher;
using d88list::ImageHashes;

namespace {

std::string hex(const std::uint8_t* bytes, std::size_t size) {
    std::vector<char> text(2 * size + 1);
    digest::toHex(bytes, size, text.data());
    return text.data();
}

// The four digests and the size, as one line.
std::string describe(const ImageHashes& h) {
    return std::to_string(h.size) + " " + hex(h.crc32, 4) + " " + hex(h.md5, 16) + " " +
           hex(h.sha1, 20) + " " + hex(h.dataSha1, 20);
}

// The digests computed straight over `bytes`.
std::string direct(Bytes bytes) {
    ImageHashes h{};
    h.size = static_cast<std::int64_t>(bytes.size());
    digest::Crc32 crc;
    digest::Md5 md5;
    digest::Sha1 sha1;
    crc.update(bytes.data(), bytes.size());
    crc.finish(h.crc32);
    md5.update(bytes.data(), bytes.size());
    md5.finish(h.md5);
    sha1.update(bytes.data(), bytes.size());
    sha1.finish(h.sha1);
    for (std::size_t k = 0; k < bytes.size() && k < 27; ++k) bytes[k] = 0;
    sha1.update(bytes.data(), bytes.size());
    sha1.finish(h.dataSha1);
    return describe(h);
}

// The bytes of an image's extent, as the file holds them: from its
// offset for its diskSize, at least its header, up to the file's end.
Bytes extentOf(const Bytes& file, std::int64_t offset, std::int32_t diskSize) {
    const std::int64_t extent = diskSize < kDiskHeaderSize ? kDiskHeaderSize : diskSize;
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    const std::int64_t end = offset + extent < size ? offset + extent : size;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(end > offset ? end : offset));
}

// How the listing goes over an image while the hasher watches.
enum class Walk { kNone, kInOrder, kReversed, kSectorReads };

void walk(D88Reader& reader, Walk how) {
    D88Reader::SectorRecord records[64];
    D88Reader::TrackEnd end;
    for (std::int32_t k = 0; k < kTrackCount; ++k) {
        const std::int32_t t = how == Walk::kReversed ? kTrackCount - 1 - k : k;
        if (how == Walk::kInOrder || how == Walk::kReversed) {
            reader.listSectors(t, records, 64, &end);
        } else if (how == Walk::kSectorReads) {
            std::uint8_t data[1024];
            reader.readSector(t, t / 2, t % 2, 3, 3, data, sizeof data);
        }
    }
}

// Keeps count of the bytes the file delivers, other than those handed over
// when it is set, and passes every run on to the hasher.
struct Counter {
    ImageHasher* hasher = nullptr;
    bool handingOver = false;
    std::int64_t delivered = 0;

    static void observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                        std::int32_t count) {
        Counter& self = *static_cast<Counter*>(context);
        if (!self.handingOver) self.delivered += count;
        if (self.hasher != nullptr) ImageHasher::observe(self.hasher, offset, bytes, count);
    }
    void watch(D88Reader& reader, ImageHasher* next) {
        hasher = next;
        handingOver = true;
        reader.setReadObserver(&Counter::observe, this);
        handingOver = false;
    }
};

class ImageHashesTest : public ReaderFixture {
  protected:
    // Hashes every image of `file` under each walk and checks the result
    // against the direct computation.
    void checkEveryImage(const Bytes& file) {
        ASSERT_TRUE(reader.open(dir.put("disk.d88", file).c_str()));
        ASSERT_GT(reader.getImageCount(), 0);
        for (std::int32_t image = 0; image < reader.getImageCount(); ++image) {
            for (const Walk how :
                 {Walk::kInOrder, Walk::kNone, Walk::kReversed, Walk::kSectorReads}) {
                SCOPED_TRACE("image " + std::to_string(image) + ", walk " +
                             std::to_string(static_cast<int>(how)));
                ASSERT_TRUE(reader.selectImage(image));
                const std::string expected =
                    direct(extentOf(file, reader.getImageOffset(), reader.getDiskSize()));
                ImageHasher hasher;
                ASSERT_TRUE(hasher.begin(reader));
                walk(reader, how);
                ImageHashes hashes;
                ASSERT_TRUE(hasher.finish(hashes));
                EXPECT_EQ(describe(hashes), expected);
            }
        }
        EXPECT_EQ(reader.getFileError(), 0);
    }
};

// Images whole, cut short, out of order, chained and damaged.
TEST_F(ImageHashesTest, EqualTheHashesOfTheImagesBytes) {
    const Bytes standard = standardDisk(40).name("GAME DISK").writeProtect(0x10).build();
    Bytes cut = standard;
    cut.resize(100000);
    const Bytes small = standardDisk(2).build();
    Bytes secondCut = concat({small, small});
    secondCut.resize(small.size() + 5000);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a whole disk", standard},
        {"a disk cut short", cut},
        {"a chain whose second image is cut short", secondCut},
        {"tracks out of order",
         D88ImageBuilder()
             .track(5, {sector(2, 1, 1, 3, 2), sector(2, 1, 2, 3, 2)})
             .track(0, {sector(0, 0, 1, 3, 1)})
             .track(3, {sector(1, 1, 3, 3, 3), sector(1, 1, 1, 3, 3), sector(1, 1, 2, 3, 3)})
             .track(1, {sector(0, 1, 3, 3, 1, 300)})
             .build()},
        {"a chain of three",
         concat({standardDisk(3).name("ONE").build(), standardDisk(1).writeProtect(0x10).build(),
                 standardDisk(2, 8).name("THREE").build()})},
        {"a diskSize of 0: every image is the first header",
         D88ImageBuilder().diskSize(0).trailer(Bytes(5000, 0x11)).build()},
        {"a diskSize below the header's",
         concat({D88ImageBuilder().diskSize(100).build(), standardDisk(1).build()})},
        {"a negative diskSize",
         D88ImageBuilder().diskSize(0xFFFFFF00u).track(0, {sector(0, 0, 3, 3, 1)}).build()},
        {"a diskSize beyond the file", standardDisk(3).diskSize(0x7FFFFFF0u).build()},
        {"a track offset past the file",
         standardDisk(1).trackOffset(1, 0x00100000u).diskSize(0x00200000u).build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        checkEveryImage(c.file);
    }
}

// Random bytes: random sizes, track offsets and records.
TEST_F(ImageHashesTest, EqualTheHashesOfRandomFiles) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Bytes file(688 + random() % 60000);
        for (std::uint8_t& byte : file) byte = static_cast<std::uint8_t>(random());
        // Half of them with a diskSize and track offsets that stay in the file.
        if (round % 2 == 0) {
            putLe32(file, kDiskSizeOffset, static_cast<std::uint32_t>(file.size() / 2));
            for (int t = 0; t < kTrackCount; ++t) {
                putLe32(file, static_cast<std::size_t>(kTrackTableOffset + 4 * t),
                        static_cast<std::uint32_t>(random() % (file.size() / 2)));
            }
        }
        checkEveryImage(file);
    }
}

// A file of one image whose diskSize is the file's size hashes as the file.
TEST_F(ImageHashesTest, AWholeFileImageHashesAsTheFile) {
    const Bytes file = standardDisk(40).name("NAME").writeProtect(0x10).build();
    openImage(file);
    ASSERT_EQ(reader.getDiskSize(), static_cast<std::int32_t>(file.size()));
    ImageHasher hasher;
    ASSERT_TRUE(hasher.begin(reader));
    walk(reader, Walk::kInOrder);
    ImageHashes hashes;
    ASSERT_TRUE(hasher.finish(hashes));
    EXPECT_EQ(describe(hashes), direct(file));
    // The data hash does not see the name and the write-protect flag.
    ImageHashes unnamed;
    openImage(standardDisk(40).build());
    ASSERT_TRUE(hasher.begin(reader));
    ASSERT_TRUE(hasher.finish(unnamed));
    EXPECT_EQ(hex(unnamed.dataSha1, 20), hex(hashes.dataSha1, 20));
    EXPECT_NE(hex(unnamed.sha1, 20), hex(hashes.sha1, 20));
}

// With the tracks in order, the walk and the hasher between them read each
// byte of the file once; in a chain, open has read the later images'
// headers before, to count the images, and only those are read again.
TEST_F(ImageHashesTest, ReadEachByteOnceWhenTheTracksLieInOrder) {
    const Bytes large = standardDisk(40).build();
    const struct {
        const char* what;
        Bytes file;
        std::int64_t headersCounted;
    } cases[] = {
        {"one disk", large, 0},
        {"one disk with tracks far apart", standardDisk(3).trailer(Bytes(100000, 0x33)).build(), 0},
        {"a chain of four",
         concat({large, standardDisk(3).build(), large, standardDisk(1).build()}), 3},
        {"a chain of three, the later headers far past the window", concat({large, large, large}),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Counter counter;
        counter.watch(reader, nullptr);
        ASSERT_TRUE(reader.open(dir.put("disk.d88", c.file).c_str()));
        std::int64_t readItself = 0;
        for (std::int32_t image = 0; image < reader.getImageCount(); ++image) {
            ASSERT_TRUE(reader.selectImage(image));
            const std::string expected =
                direct(extentOf(c.file, reader.getImageOffset(), reader.getDiskSize()));
            ImageHasher hasher;
            ASSERT_TRUE(hasher.begin(reader));
            counter.watch(reader, &hasher);
            walk(reader, Walk::kInOrder);
            ImageHashes hashes;
            ASSERT_TRUE(hasher.finish(hashes));
            EXPECT_EQ(describe(hashes), expected);
            readItself += hasher.bytesReadItself();
            counter.watch(reader, nullptr);
        }
        EXPECT_EQ(counter.delivered + readItself,
                  static_cast<std::int64_t>(c.file.size()) + c.headersCounted * kDiskHeaderSize);
        reader.setReadObserver(nullptr, nullptr);
    }
}

// d88list reads quorbel's runs before it lists the images, so the reader's
// window lies far into image 0 when its hashing begins. The hasher must not
// read everything up to there itself: the walk in order delivers it.
TEST_F(ImageHashesTest, AWindowLeftFarAheadIsNotReadAgain) {
    const std::string path = dir.put("disk.d88", standardDisk(40).build());
    std::int64_t readItself[2] = {};
    std::string digests[2];
    for (const bool cutsFirst : {false, true}) {
        SCOPED_TRACE(cutsFirst ? "after the runs of tracks 48 and 56" : "fresh");
        ASSERT_TRUE(reader.open(path.c_str()));
        ASSERT_TRUE(reader.selectImage(0));
        reader.setSectorRange(1, 5);
        std::uint8_t run[12288];
        if (cutsFirst) {
            ASSERT_EQ(reader.readSectors(48, 24, 0, 1, 3, run, sizeof run), 12288);
            ASSERT_EQ(reader.readSectors(56, 28, 0, 1, 3, run, sizeof run), 12288);
            ASSERT_TRUE(reader.selectImage(0));
        }
        ImageHasher hasher;
        ASSERT_TRUE(hasher.begin(reader));
        walk(reader, Walk::kInOrder);
        ImageHashes hashes;
        ASSERT_TRUE(hasher.finish(hashes));
        readItself[cutsFirst] = hasher.bytesReadItself();
        digests[cutsFirst] = describe(hashes);
    }
    EXPECT_EQ(digests[1], digests[0]);
    // Only the small gaps that the walk's windows leave, either way.
    EXPECT_LT(readItself[0], FileStream::kWindowSize);
    EXPECT_LT(readItself[1], FileStream::kWindowSize);
}

// The hasher reads what the walk skipped: the data of sectors past the
// window, and what lies after the last track.
TEST_F(ImageHashesTest, ReadTheBytesTheWalkLeftOut) {
    const Bytes file = standardDisk(3).trailer(Bytes(100000, 0x33)).build();
    openImage(file);
    ImageHasher hasher;
    ASSERT_TRUE(hasher.begin(reader));
    walk(reader, Walk::kInOrder);
    ImageHashes hashes;
    ASSERT_TRUE(hasher.finish(hashes));
    EXPECT_EQ(describe(hashes), direct(file));
    EXPECT_GT(hasher.bytesReadItself(), 100000 - FileStream::kWindowSize);
    EXPECT_LT(hasher.bytesReadItself(), static_cast<std::int64_t>(file.size()));
}

// A read that fails, the hasher's own included, never gives hashes: each
// image either gets those of a clean run or none, and the failure is told.
TEST_F(ImageHashesTest, AFailedReadGivesNoHashes) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    // Sector data past the window and bytes after the last track, which
    // the hasher reads itself; a second image behind them.
    const std::string disk = dir.put(
        "disk.d88",
        concat({standardDisk(3).trailer(Bytes(100000, 0x33)).build(), standardDisk(2).build()}));
    const RunResult clean = runProgram(HASH_IMAGES_PATH, {disk}, dir.path());
    ASSERT_EQ(clean.status, 0) << clean.err;
    const std::string lines[] = {clean.out.substr(0, clean.out.find('\n') + 1),
                                 clean.out.substr(clean.out.find('\n') + 1)};
    ASSERT_EQ(lines[0].rfind("image 0 size ", 0), 0u) << clean.out;
    ASSERT_EQ(lines[1].rfind("image 1 size ", 0), 0u) << clean.out;
    const long reads = preadCount(HASH_IMAGES_PATH, {disk}, dir.path());
    ASSERT_GE(reads, 5);
    int notHashed = 0;
    for (long call = 1; call <= reads; ++call) {
        for (const bool shortFirst : {false, true}) {
            SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
            const RunResult result =
                runProgram(HASH_IMAGES_PATH, {disk}, dir.path(), preadFault(call, shortFirst));
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err,
                      "hash-images: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
            std::string rest = result.out;
            for (int image = 0; image < 2 && !rest.empty(); ++image) {
                const std::string line = rest.substr(0, rest.find('\n') + 1);
                rest = rest.substr(line.size());
                if (line == "image " + std::to_string(image) + " not hashed\n") {
                    ++notHashed;
                } else {
                    EXPECT_EQ(line, lines[image]);
                }
            }
        }
    }
    // Among the failed reads were the hasher's own.
    EXPECT_GT(notHashed, 0);
}

TEST_F(ImageHashesTest, NeedASelectedImage) {
    ImageHasher hasher;
    ImageHashes hashes{};
    hashes.size = -5;
    EXPECT_FALSE(hasher.finish(hashes));
    EXPECT_FALSE(hasher.begin(reader));
    ASSERT_TRUE(reader.open(dir.put("disk.d88", standardDisk(1).build()).c_str()));
    EXPECT_FALSE(hasher.begin(reader));  // opened, nothing selected
    EXPECT_FALSE(reader.selectImage(3));
    EXPECT_FALSE(hasher.begin(reader));
    EXPECT_FALSE(hasher.finish(hashes));
    EXPECT_EQ(hashes.size, -5);
}

}  // namespace
