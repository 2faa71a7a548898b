// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The reader against the system's reads: a read that fails is never taken for
// the end of the data nor its bytes for data, the first failure is the one
// kept, and a read the stream's window can serve is not made at all.
#include <cerrno>
#include <filesystem>
#include <limits>

#include "ReaderFixture.h"
#include "SystemReads.h"

using namespace d88;  // the format's constants and helpers

namespace {

using Status = D88Reader::SectorStatus;
using TrackEnd = D88Reader::TrackEnd;

// Track 0's one sector fills the stream's first window, so that track 1
// lies beyond it and each operation on track 1 reads the file: two sectors
// (0, 1, 1, 0) and (0, 1, 2, 0) of 128 bytes, whose headers count 2.
constexpr std::int64_t kTrack1 = kDiskHeaderSize + kSectorHeaderSize + 16384;
constexpr std::int64_t kSecondHeader = kTrack1 + kSectorHeaderSize + 128;

Bytes diskWithTrackBeyondTheWindow() {
    return D88ImageBuilder()
        .track(0, {sector(0, 0, 1, 7, 1)})
        .track(1, {sector(0, 1, 1, 0, 2), sector(0, 1, 2, 0, 2)})
        .build();
}

int openDescriptorCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

class D88ReaderSystemReadsTest : public ReaderFixture {
  protected:
    void SetUp() override {
        if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
        openImage(diskWithTrackBeyondTheWindow());
        ASSERT_EQ(reader.getTrackOffset(1), kTrack1);
    }

    system_reads::Mender mender;
};

// Where the medium gives way, the walk and the lookup end with kReadError,
// never as at the end of the file; a header of which the failed read
// delivered only a part is neither listed nor looked at.
TEST_F(D88ReaderSystemReadsTest, FailedReadEndsTheTrackAsAReadError) {
    struct Case {
        const char* what;
        std::int64_t failFrom;
        std::int32_t listed;  // the whole records before the failure
        Status first, second;
    } cases[] = {
        {"the first header cannot be read", kTrack1, 0, Status::kReadError, Status::kReadError},
        {"the second header is cut after its first 8 bytes", kSecondHeader + 8, 1, Status::kFound,
         Status::kReadError},
        {"the second header is cut after its ID", kSecondHeader + 4, 1, Status::kFound,
         Status::kReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system_reads::failFrom(c.failFrom, EIO);
        D88Reader::SectorRecord records[4];
        TrackEnd end = TrackEnd::kLastRecord;
        EXPECT_EQ(reader.listSectors(1, records, 4, &end), c.listed);
        EXPECT_EQ(end, TrackEnd::kReadError);
        EXPECT_EQ(reader.getFileError(), EIO);
        reader.clearFileError();

        EXPECT_EQ(reader.listSectorIds(1, guarded(16), 16), 4 * c.listed);
        EXPECT_TRUE(untouchedFrom(static_cast<std::size_t>(4 * c.listed)));

        D88Reader::SectorRecord found{};
        found.offset = -7;
        EXPECT_EQ(reader.findSector(1, 0, 1, 1, 0, &found), c.first);
        EXPECT_EQ(found.offset, c.first == Status::kFound ? kTrack1 : -7);
        found.offset = -7;
        EXPECT_EQ(reader.findSector(1, 0, 1, 2, 0, &found), c.second);
        EXPECT_EQ(found.offset, -7);
        EXPECT_EQ(reader.readSector(1, 0, 1, 2, 0, guarded(128), 128), 0);
        EXPECT_TRUE(untouchedFrom(0));
        EXPECT_EQ(reader.getFileError(), EIO);
        reader.clearFileError();
    }
}

// The sector's data is cut by the failure and the read is tried again at
// once, failing with another errno: both failures come in one call, and the
// first is the one kept.
TEST_F(D88ReaderSystemReadsTest, FirstOfTwoFailuresInOneCallIsKept) {
    system_reads::failFrom(kTrack1 + kSectorHeaderSize + 64, EIO, ENXIO);
    EXPECT_EQ(reader.readSector(1, 0, 1, 1, 0, guarded(128), 128), 64);
    EXPECT_TRUE(sameBytes(destBytes(0, 64), sectorData(0, 1, 1, 64)));
    EXPECT_GE(system_reads::calls(), 3);  // the window, the rest of it, the data once more
    EXPECT_EQ(reader.getFileError(), EIO);

    // A later failure does not replace it either.
    EXPECT_EQ(reader.findSector(1, 0, 1, 2, 0, nullptr), Status::kReadError);
    EXPECT_EQ(reader.getFileError(), EIO);
}

// A length of 0 or less asks for nothing: no read of the file is made, so
// none can fail, although every read would.
TEST_F(D88ReaderSystemReadsTest, NegativeLengthReadsNothing) {
    system_reads::failFrom(0, EIO);
    for (const std::int32_t length : {-1, -128, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(reader.readSector(1, 0, 1, 1, 0, guarded(256), length), 0);
        EXPECT_TRUE(untouchedFrom(0));
        EXPECT_EQ(system_reads::calls(), 0);
        EXPECT_EQ(reader.getFileError(), 0);
    }
    // The same sector with room for it is read, and the read fails.
    EXPECT_EQ(reader.readSector(1, 0, 1, 1, 0, guarded(256), 128), 0);
    EXPECT_GT(system_reads::calls(), 0);
    EXPECT_EQ(reader.getFileError(), EIO);
}

// A file whose first read fails is refused like one that cannot be opened:
// open returns false and the file is closed, so that the selection made on
// the file before answers no lookup, though the refused file could be read
// now.
TEST_F(D88ReaderSystemReadsTest, FileWhoseFirstReadFailsIsRefusedAndClosed) {
    const int descriptors = openDescriptorCount();
    const std::string same = dir.put("same.d88", diskWithTrackBeyondTheWindow());
    system_reads::failCall(1, EIO);
    EXPECT_FALSE(reader.open(same.c_str()));
    EXPECT_EQ(system_reads::calls(), 1);
    EXPECT_EQ(reader.getFileError(), EIO);
    EXPECT_EQ(reader.getImageCount(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptors - 1);  // the first file's is closed too

    EXPECT_EQ(reader.readSector(1, 0, 1, 1, 0, guarded(128), 128), 0);
    EXPECT_TRUE(untouchedFrom(0));
    EXPECT_EQ(reader.readSector(0, 0, 0, 1, 7, guarded(128), 128), 0);
    EXPECT_EQ(reader.findSector(1, 0, 1, 1, 0, nullptr), Status::kNoTrack);
    TrackEnd end = TrackEnd::kLastRecord;
    D88Reader::SectorRecord records[4];
    EXPECT_EQ(reader.listSectors(1, records, 4, &end), 0);
    EXPECT_EQ(end, TrackEnd::kNoTrack);
    EXPECT_EQ(reader.getTrackOffset(1), -1);

    // Opened again, the file reads as it should.
    ASSERT_TRUE(reader.open(same.c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(reader.readSector(1, 0, 1, 1, 0, guarded(128), 128), 128);
}

// A disk header that ends exactly where the window loaded at open ends is
// served from the window when its image is selected; only a header beyond
// the window is read from the file.
TEST_F(D88ReaderSystemReadsTest, HeaderEndingAtTheWindowsEndIsNotReadAgain) {
    const std::size_t firstSize = FileStream::kWindowSize - kDiskHeaderSize;
    Bytes first = D88ImageBuilder().name("FIRST").build();
    first.resize(firstSize);
    putLe32(first, kDiskSizeOffset, static_cast<std::uint32_t>(firstSize));
    const Bytes edge = D88ImageBuilder().name("EDGE").build();
    const Bytes after = D88ImageBuilder().name("AFTER").build();
    ASSERT_TRUE(reader.open(dir.put("edge.d88", concat({first, edge, after})).c_str()));
    ASSERT_EQ(reader.getImageCount(), 3);

    system_reads::mend();
    ASSERT_TRUE(reader.selectImage(1));
    EXPECT_STREQ(reader.getDiskName(), "EDGE");
    EXPECT_EQ(system_reads::calls(), 0);
    ASSERT_TRUE(reader.selectImage(2));
    EXPECT_STREQ(reader.getDiskName(), "AFTER");
    EXPECT_EQ(system_reads::calls(), 1);
    EXPECT_EQ(reader.getFileError(), 0);
}

}  // namespace
