// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The reader against the system's reads: a read that fails is never taken for
// the end of the data nor its bytes for data, the first failure is the one
// kept, and a read the stream's window can serve is not made at all.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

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

namespace {

// The file's length is asked for once, at open: every later judgement of the
// file's end (each track whose last record ends beyond the window, here)
// takes that figure.
TEST_F(D88ReaderSystemReadsTest, TheLengthIsAskedForOnceAtOpen) {
    const Bytes file = standardDisk(4, 16).build();  // tracks longer than the window
    system_reads::mend();
    ASSERT_TRUE(reader.open(dir.put("long.d88", file).c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    D88Reader::SectorRecord records[32];
    for (std::int32_t t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        TrackEnd end = TrackEnd::kNoTrack;
        EXPECT_EQ(reader.listSectors(t, records, 32, &end), 16);
        EXPECT_EQ(end, TrackEnd::kLastRecord);
        EXPECT_EQ(reader.findSector(t, 9, 9, 9, 3, nullptr), Status::kNoSector);
        EXPECT_EQ(reader.getFileSize(), static_cast<std::int64_t>(file.size()));
    }
    EXPECT_EQ(system_reads::lengthCalls(), 1);
    EXPECT_EQ(reader.getFileSizeError(), 0);
    reader.close();
    EXPECT_EQ(reader.getFileSize(), -1);
}

// Below the length the file had at open every byte is there to read: a
// read that delivers fewer has failed (kFileShrank), so the walk ends as at a
// read error, never as at the file's end. A read at that length is the end.
TEST_F(D88ReaderSystemReadsTest, AFileThatShrinksFailsTheReadsBelowItsLength) {
    const std::int64_t length = reader.getFileSize();
    ASSERT_EQ(::truncate(dir.file("disk.d88").c_str(), static_cast<off_t>(kSecondHeader + 8)), 0);
    D88Reader::SectorRecord records[4];
    TrackEnd end = TrackEnd::kNoTrack;
    EXPECT_EQ(reader.listSectors(1, records, 4, &end), 1);
    EXPECT_EQ(end, TrackEnd::kReadError);
    EXPECT_EQ(reader.getFileError(), D88Reader::kFileShrank);
    EXPECT_STREQ(D88Reader::errorText(reader.getFileError()),
                 "the file is shorter than when it was opened");
    reader.clearFileError();

    EXPECT_EQ(reader.findSector(1, 0, 1, 2, 0, nullptr), Status::kReadError);
    reader.clearFileError();
    std::uint8_t bytes[16];
    EXPECT_EQ(reader.readFileBytes(kSecondHeader, bytes, 16), -1);
    EXPECT_EQ(reader.getFileError(), D88Reader::kFileShrank);
    reader.clearFileError();
    EXPECT_EQ(reader.getFileSize(), length);
    system_reads::mend();
    EXPECT_EQ(reader.readFileBytes(length, bytes, 16), 0);
    EXPECT_EQ(system_reads::calls(), 0);  // nothing lies there to ask for
    EXPECT_EQ(reader.getFileError(), 0);
}

// A file that grows after open is read as it was then: nothing at or past
// the length it had is read, and the track that ran to the end still ends
// with its last record.
TEST_F(D88ReaderSystemReadsTest, AFileThatGrowsIsReadAsItWasAtOpen) {
    const std::int64_t length = reader.getFileSize();
    std::FILE* grow = std::fopen(dir.file("disk.d88").c_str(), "ab");
    ASSERT_NE(grow, nullptr);
    const Bytes more(4096, 0x5A);
    ASSERT_EQ(std::fwrite(more.data(), 1, more.size(), grow), more.size());
    ASSERT_EQ(std::fclose(grow), 0);

    system_reads::mend();
    std::uint8_t bytes[16];
    EXPECT_EQ(reader.readFileBytes(length, bytes, 16), 0);
    EXPECT_EQ(reader.readFileBytes(length - 8, bytes, 16), 8);
    EXPECT_EQ(reader.getFileSize(), length);
    D88Reader::SectorRecord records[4];
    TrackEnd end = TrackEnd::kNoTrack;
    EXPECT_EQ(reader.listSectors(1, records, 4, &end), 2);
    EXPECT_EQ(end, TrackEnd::kLastRecord);
    EXPECT_EQ(system_reads::bytesDelivered(), 8 + (length - kTrack1));
    EXPECT_EQ(reader.getFileError(), 0);
}

// Track 1's one record holds more data than the window, so that telling
// whether the file holds all of it takes more than the window; track 2's is
// the same, cut 100 bytes short by the file's end.
Bytes diskWithLongRecords() {
    Bytes file = D88ImageBuilder()
                     .track(0, {sector(0, 0, 1, 0, 1)})
                     .track(1, {sector(0, 1, 1, 3, 1, 20000)})
                     .track(2, {sector(1, 0, 1, 3, 1, 20000)})
                     .build();
    file.resize(file.size() - 100);
    return file;
}

// When the system cannot tell the length, the file still opens, its size
// is unknown with the reason, and each read is judged by its own result: a
// short one without an error is the end of the file, a failed one an error.
TEST_F(D88ReaderSystemReadsTest, AnUnknownLengthLeavesEachReadToJudgeItself) {
    const Bytes file = diskWithLongRecords();
    const std::string path = dir.put("long.d88", file);
    const std::int64_t track1End =
        kDiskHeaderSize + (kSectorHeaderSize + 128) + (kSectorHeaderSize + 20000);
    struct Case {
        const char* what;
        std::int64_t failFrom;  // -1: no read fails
        std::int32_t track, count;
        TrackEnd end;
        int error;
    } cases[] = {
        {"the file holds the last record's data", -1, 1, 1, TrackEnd::kLastRecord, 0},
        {"the file ends inside it", -1, 2, 1, TrackEnd::kFileEnd, 0},
        {"the read that tells fails", track1End - 1, 1, 1, TrackEnd::kReadError, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system_reads::mend();
        system_reads::failLength(ENXIO);
        ASSERT_TRUE(reader.open(path.c_str()));
        EXPECT_EQ(reader.getFileSize(), -1);
        EXPECT_EQ(reader.getFileSizeError(), ENXIO);
        EXPECT_EQ(reader.getFileError(), 0);
        ASSERT_TRUE(reader.selectImage(0));
        if (c.failFrom >= 0) system_reads::failFrom(c.failFrom, EIO);
        D88Reader::SectorRecord records[4];
        TrackEnd end = TrackEnd::kNoTrack;
        EXPECT_EQ(reader.listSectors(c.track, records, 4, &end), c.count);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(reader.getFileError(), c.error);
    }
    // Read to its end, the file gives what it holds and no error.
    std::uint8_t bytes[64];
    system_reads::mend();
    reader.clearFileError();
    EXPECT_EQ(reader.readFileBytes(static_cast<std::int64_t>(file.size()) - 10, bytes, 64), 10);
    EXPECT_EQ(reader.getFileError(), 0);
}

// Told of each run, it reads 64 bytes at the start of the file through
// readFileBytes, as a hasher filling a gap does.
struct NestedReader {
    D88Reader* reader;
    std::vector<std::int64_t> offsets;
    static void observe(void* context, std::int64_t offset, const std::uint8_t*, std::int32_t) {
        NestedReader& self = *static_cast<NestedReader*>(context);
        self.offsets.push_back(offset);
        std::uint8_t bytes[64];
        self.reader->readFileBytes(0, bytes, sizeof bytes);
    }
};

// The stream's direct reads (a disk header outside the window) are told to
// the observer like its window's loads; and a walk whose read fails ends
// with kReadError, though the observer, told of the 8 bytes that the failing
// read delivered, reads the file itself and succeeds. Track 1's first record
// holds more data than the window, so that its second header is loaded by a
// read of its own.
TEST_F(D88ReaderSystemReadsTest, TheObserverSeesDirectReadsAndCannotHideAFailure) {
    const Bytes first = D88ImageBuilder()
                            .track(0, {sector(0, 0, 1, 0, 1)})
                            .track(1, {sector(0, 1, 1, 3, 2, 20000), sector(0, 1, 2, 0, 2)})
                            .build();
    const std::int64_t secondHeader =
        kDiskHeaderSize + (kSectorHeaderSize + 128) + (kSectorHeaderSize + 20000);
    const Bytes second = D88ImageBuilder().name("SECOND").build();
    const std::string path = dir.put("two.d88", concat({first, second}));
    NestedReader nested{&reader, {}};
    reader.setReadObserver(&NestedReader::observe, &nested);
    ASSERT_TRUE(reader.open(path.c_str()));
    ASSERT_EQ(reader.getImageCount(), 2);
    const std::int64_t secondAt = static_cast<std::int64_t>(first.size());
    // open read the second disk header directly, and so does its selection.
    EXPECT_NE(std::find(nested.offsets.begin(), nested.offsets.end(), secondAt),
              nested.offsets.end());
    nested.offsets.clear();
    ASSERT_TRUE(reader.selectImage(1));
    EXPECT_EQ(nested.offsets, std::vector<std::int64_t>{secondAt});

    ASSERT_TRUE(reader.selectImage(0));
    system_reads::failFrom(secondHeader + 8, EIO);
    D88Reader::SectorRecord records[4];
    TrackEnd end = TrackEnd::kNoTrack;
    nested.offsets.clear();
    EXPECT_EQ(reader.listSectors(1, records, 4, &end), 1);
    EXPECT_EQ(end, TrackEnd::kReadError);
    EXPECT_EQ(nested.offsets, std::vector<std::int64_t>{secondHeader});
    EXPECT_EQ(reader.getFileError(), EIO);
    reader.setReadObserver(nullptr, nullptr);
}

// With header loads a walk reads each 16-byte header alone, none of the
// data between them; the window loads again once they are lifted.
TEST_F(D88ReaderSystemReadsTest, HeaderLoadsReadTheHeadersAlone) {
    D88Reader::SectorRecord records[4];
    reader.setLoads(D88Reader::Loads::kHeaders);
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    EXPECT_EQ(system_reads::calls(), 2);
    EXPECT_EQ(system_reads::bytesDelivered(), 2 * kSectorHeaderSize);
    reader.setLoads(D88Reader::Loads::kWindow);
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(0, records, 4, nullptr), 1);
    EXPECT_EQ(system_reads::calls(), 1);
    EXPECT_EQ(system_reads::bytesDelivered(), FileStream::kWindowSize);
}

void countRuns(void* context, std::int64_t offset, const std::uint8_t*, std::int32_t count) {
    auto& told = *static_cast<std::vector<std::pair<std::int64_t, std::int32_t>>*>(context);
    told.emplace_back(offset, count);
}

// A window kept is served again without a read, and the observer is told of
// its bytes as of a read; the loads after stopKeepingLoads are not kept, and
// a null store, like another open, forgets them all.
TEST_F(D88ReaderSystemReadsTest, KeptLoadsAreNotReadAgain) {
    static std::uint8_t store[2 * FileStream::kWindowSize];
    const std::int64_t rest = reader.getFileSize() - kTrack1;
    D88Reader::SectorRecord records[4];
    std::vector<std::pair<std::int64_t, std::int32_t>> told;
    reader.keepLoads(store, sizeof store);  // the window open left, at 0
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    EXPECT_EQ(system_reads::bytesDelivered(), rest);
    reader.stopKeepingLoads();
    EXPECT_EQ(reader.listSectors(0, records, 4, nullptr), 1);  // inside the window of open

    reader.setReadObserver(&countRuns, &told);
    told.clear();
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    EXPECT_EQ(reader.listSectors(0, records, 4, nullptr), 1);
    EXPECT_EQ(system_reads::calls(), 0);
    const std::vector<std::pair<std::int64_t, std::int32_t>> served{
        {kTrack1, static_cast<std::int32_t>(rest)},
        {kDiskHeaderSize, FileStream::kWindowSize - kDiskHeaderSize}};
    EXPECT_EQ(told, served);
    reader.setReadObserver(nullptr, nullptr);

    reader.keepLoads(nullptr, 0);
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    EXPECT_EQ(system_reads::bytesDelivered(), rest);

    reader.keepLoads(store, sizeof store);
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    ASSERT_TRUE(reader.open(dir.file("disk.d88").c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    system_reads::mend();
    EXPECT_EQ(reader.listSectors(1, records, 4, nullptr), 2);
    EXPECT_EQ(system_reads::bytesDelivered(), rest);
}

}  // namespace
