// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Finding sectors by ID inside a track, and reading runs across track sides.
#include <algorithm>
#include <limits>
#include <string>

#include "ReaderFixture.h"

using namespace d88;  // the format's constants and helpers

namespace {

class D88ReaderReadTest : public ReaderFixture {
  protected:
    // readSector into a guarded buffer of `room` bytes, asking for `maxLength`.
    std::int32_t lookup(std::int32_t trackIndex, std::int32_t c, std::int32_t h, std::int32_t r,
                        std::int32_t n, std::int32_t maxLength, std::size_t room = 4096) {
        return reader.readSector(trackIndex, c, h, r, n, guarded(room), maxLength);
    }

    std::int32_t run(std::int32_t trackIndex, std::int32_t c, std::int32_t h, std::int32_t r,
                     std::int32_t n, std::int32_t length, std::int32_t room) {
        return reader.readSectors(trackIndex, c, h, r, n, guarded(static_cast<std::size_t>(room)),
                                  length);
    }
};

SectorRecord withData(SectorRecord s, std::uint8_t fill) {
    s.data.assign(s.data.size(), fill);
    return s;
}

TEST_F(D88ReaderReadTest, FindsSectorsByIdInStoredOrder) {
    // Track 3: IDs out of order, a duplicate of (1, 1, 2, 1), sizes that
    // differ from what N says.
    openImage(D88ImageBuilder()
                  .track(3, {sector(1, 1, 5, 1, 5), sector(1, 1, 2, 1, 5),
                             withData(sector(1, 1, 2, 1, 5), 0x77), sector(1, 1, 9, 1, 5, 100),
                             sector(1, 1, 7, 1, 5, 600)})
                  .build());
    struct Case {
        const char* what;
        std::int32_t c, h, r, n, maxLength, result;
        Bytes data;
    } cases[] = {
        {"the first sector", 1, 1, 5, 1, 256, 256, sectorData(1, 1, 5, 256)},
        {"the first of two with the same ID", 1, 1, 2, 1, 256, 256, sectorData(1, 1, 2, 256)},
        {"a short sector gives its own size", 1, 1, 9, 1, 256, 100, sectorData(1, 1, 9, 100)},
        {"a long sector gives maxLength", 1, 1, 7, 1, 256, 256, sectorData(1, 1, 7, 256)},
        {"maxLength below the sector size", 1, 1, 5, 1, 10, 10, sectorData(1, 1, 5, 10)},
        {"maxLength 0", 1, 1, 5, 1, 0, 0, {}},
        {"negative maxLength", 1, 1, 5, 1, -1, 0, {}},
        {"no such R", 1, 1, 3, 1, 256, 0, {}},
        {"wrong N", 1, 1, 5, 2, 256, 0, {}},
        {"wrong C", 2, 1, 5, 1, 256, 0, {}},
        {"C outside 0 to 255 never matches", 257, 1, 5, 1, 256, 0, {}},
        {"H outside 0 to 255 never matches", 1, 257, 5, 1, 256, 0, {}},
        {"R outside 0 to 255 never matches", 1, 1, -251, 1, 256, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lookup(3, c.c, c.h, c.r, c.n, c.maxLength), c.result);
        EXPECT_TRUE(sameBytes(destBytes(0, c.data.size()), c.data));
        EXPECT_TRUE(untouchedFrom(c.data.size()));
    }
}

TEST_F(D88ReaderReadTest, TurnsAwayTracksThatCannotBeRead) {
    const Bytes image = D88ImageBuilder()
                            .track(0, {sector(0, 0, 1, 0, 1)})
                            .track(163, {sector(81, 1, 1, 0, 1)})
                            .trackOffset(5, 0xFFFFFFFFu)  // negative: would point before the image
                            .trackOffset(6, 100000)       // past diskSize
                            .build();
    // A second image whose track 5 points back by its own offset into the
    // first image, where a readable sector lies: it must not be read.
    const std::uint32_t back =
        static_cast<std::uint32_t>(-static_cast<std::int64_t>(image.size()) + kDiskHeaderSize);
    const Bytes second =
        D88ImageBuilder().track(0, {sector(9, 9, 9, 0, 1)}).trackOffset(5, back).build();
    ASSERT_TRUE(reader.open(dir.put("disk.d88", concat({image, second})).c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 128);
    EXPECT_EQ(lookup(163, 81, 1, 1, 0, 128), 128);
    for (std::int32_t track : {-1, 164, 1, 5, 6}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(lookup(track, 0, 0, 1, 0, 128), 0);
        EXPECT_TRUE(untouchedFrom(0));
    }
    ASSERT_TRUE(reader.selectImage(1));
    EXPECT_EQ(lookup(5, 0, 0, 1, 0, 128), 0);
    EXPECT_TRUE(untouchedFrom(0));
}

// Track index 164 is one past the track table. With media type 0x20 (2HD)
// the field after the table in memory would give it offset 32: the track
// table itself, whose first 16 bytes then read as a record (0xB0, 2, 0, 0)
// (track 0's offset 688), with track 1's offset as its count and 16 bytes of
// data (the high half of track 3's offset). None of it is listed or read.
TEST_F(D88ReaderReadTest, TrackIndex164NeverReadsTheDiskHeader) {
    openImage(D88ImageBuilder()
                  .mediaType(0x20)
                  .track(0, {sector(0, 0, 1, 0, 1)})
                  .track(1, {sector(0, 1, 1, 0, 1)})
                  .trackOffset(3, 0x00100000)
                  .build());
    ASSERT_EQ(reader.getMediaType(), 0x20);
    ASSERT_EQ(lookup(0, 0, 0, 1, 0, 128), 128);
    EXPECT_EQ(reader.getTrackOffset(kTrackCount), -1);
    EXPECT_EQ(lookup(kTrackCount, 0xB0, 2, 0, 0, 128), 0);
    EXPECT_TRUE(untouchedFrom(0));
    EXPECT_EQ(reader.findSector(kTrackCount, 0xB0, 2, 0, 0, nullptr),
              D88Reader::SectorStatus::kNoTrack);
    EXPECT_EQ(reader.listSectorIds(kTrackCount, guarded(64), 64), 0);
    EXPECT_TRUE(untouchedFrom(0));
    D88Reader::SectorRecord records[4];
    D88Reader::TrackEnd end = D88Reader::TrackEnd::kLastRecord;
    EXPECT_EQ(reader.listSectors(kTrackCount, records, 4, &end), 0);
    EXPECT_EQ(end, D88Reader::TrackEnd::kNoTrack);
}

// Track -1 on the middle image of three. Both slots in front of the track
// table lead to a sector (0, 0, 1, 0) there: the image's own offset (832) read
// as a track offset gives its track 1, and its diskSize (976) gives the next
// image, whose header bytes read as that sector's record.
TEST_F(D88ReaderReadTest, NegativeTrackIndexReadsNothingOnAnyImage) {
    const Bytes first = D88ImageBuilder().track(0, {sector(9, 9, 9, 0, 1)}).build();
    ASSERT_EQ(first.size(), 832u);
    const Bytes middle = D88ImageBuilder()
                             .track(0, {sector(8, 8, 8, 0, 1)})
                             .track(1, {sector(0, 0, 1, 0, 1)})
                             .trackOffset(2, 976)
                             .build();
    ASSERT_EQ(middle.size(), 976u);
    Bytes last = D88ImageBuilder().build();
    const Bytes asSectorRecord = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0};
    std::copy(asSectorRecord.begin(), asSectorRecord.end(), last.begin());
    ASSERT_TRUE(reader.open(dir.put("disk.d88", concat({first, middle, last})).c_str()));
    ASSERT_TRUE(reader.selectImage(1));
    EXPECT_EQ(lookup(1, 0, 0, 1, 0, 128), 128);  // the image's track 1
    EXPECT_EQ(lookup(2, 0, 0, 1, 0, 128), 128);  // the next image's header
    for (std::int32_t track : {-1, -2, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(lookup(track, 0, 0, 1, 0, 128), 0);
        EXPECT_TRUE(untouchedFrom(0));
        EXPECT_EQ(reader.listSectorIds(track, guarded(64), 64), 0);
        EXPECT_TRUE(untouchedFrom(0));
    }
}

TEST_F(D88ReaderReadTest, TrackOffsetEqualToDiskSizeReadsWhatFollows) {
    // The next image's header starts where the track points; its name field
    // is laid out as a sector header: ID (1, 2, 3, 0), count 1, dataSize 4.
    Bytes next = D88ImageBuilder().build();
    const Bytes fakeHeader = {1, 2, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    std::copy(fakeHeader.begin(), fakeHeader.end(), next.begin());
    next[16] = 0xAB;  // the "data": bytes 16 to 19 of the header
    const Bytes first = D88ImageBuilder().trackOffset(2, kDiskHeaderSize).build();
    ASSERT_EQ(first.size(), std::size_t{kDiskHeaderSize});
    openImage(concat({first, next}));
    EXPECT_EQ(lookup(2, 1, 2, 3, 0, 128), 4);
    EXPECT_TRUE(sameBytes(destBytes(0, 4), {0xAB, 0, 0, 0}));
}

TEST_F(D88ReaderReadTest, EachHeadersOwnCountEndsTheScan) {
    struct Case {
        const char* what;
        std::vector<SectorRecord> track;
        std::int32_t wantedR;
        std::int32_t result;
    } cases[] = {
        {"the last of five",
         {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 5), sector(0, 0, 3, 0, 5),
          sector(0, 0, 4, 0, 5), sector(0, 0, 5, 0, 5)},
         5,
         128},
        {"a count of 2 at position 1 ends the track",
         {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 2), sector(0, 0, 3, 0, 5)},
         3,
         0},
        {"a first count of 1 ends the track", {sector(0, 0, 1, 0, 1), sector(0, 0, 2, 0, 1)}, 2, 0},
        {"a larger count lets the scan go past the end an earlier count set",
         {sector(0, 0, 1, 0, 2), sector(0, 0, 2, 0, 5), sector(0, 0, 3, 0, 5)},
         3,
         128},
        {"a count of p or less at position p does not stop",
         {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 5), sector(0, 0, 3, 0, 2),
          sector(0, 0, 4, 0, 5)},
         4,
         128},
        {"a count of 0 in front of the sector",
         {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 0), sector(0, 0, 3, 0, 5)},
         3,
         0},
        {"a count of 0 on the sector itself", {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 0)}, 2, 0},
        {"the scan runs into the next track", {sector(0, 0, 1, 0, 9)}, 7, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openImage(D88ImageBuilder().track(0, c.track).track(1, {sector(0, 0, 7, 0, 1)}).build());
        EXPECT_EQ(lookup(0, 0, 0, c.wantedR, 0, 128), c.result);
    }
}

TEST_F(D88ReaderReadTest, FileEndingInsideTheTrack) {
    Bytes image =
        D88ImageBuilder().track(0, {sector(0, 0, 1, 0, 3), sector(0, 0, 2, 0, 3)}).build();
    const std::size_t secondHeader = kDiskHeaderSize + kSectorHeaderSize + 128;

    // The file ends 40 bytes into the second sector's data: what was
    // delivered is counted, nothing more.
    openImage(
        Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(secondHeader + 16 + 40)));
    EXPECT_EQ(lookup(0, 0, 0, 2, 0, 128), 40);
    EXPECT_TRUE(sameBytes(destBytes(0, 40), sectorData(0, 0, 2, 40)));
    EXPECT_TRUE(untouchedFrom(40));
    EXPECT_EQ(run(0, 0, 0, 2, 0, 128, 256), 0);

    // The file ends inside the header itself: its ID bytes are there, its
    // dataSize is not. That header is no header.
    openImage(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(secondHeader + 10)));
    EXPECT_EQ(lookup(0, 0, 0, 2, 0, 128), 0);
    EXPECT_TRUE(untouchedFrom(0));
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 128);
    // The end of the file is no read error.
    EXPECT_EQ(reader.getFileError(), 0);
}

TEST_F(D88ReaderReadTest, NothingIsReadWithoutFileOrSelection) {
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 0);  // never opened
    const std::string path =
        dir.put("disk.d88", D88ImageBuilder().track(0, {sector(0, 0, 1, 0, 1)}).build());
    ASSERT_TRUE(reader.open(path.c_str()));
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 0);  // open, nothing selected
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 128);
    reader.close();
    EXPECT_EQ(lookup(0, 0, 0, 1, 0, 128), 0);
    EXPECT_EQ(run(0, 0, 0, 1, 0, 128, 128), 0);
}

class D88ReaderRunTest : public D88ReaderReadTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(reader.open(dir.put("disk.d88", standardDisk().build()).c_str()));
        ASSERT_TRUE(reader.selectImage(0));
        reader.setSectorRange(1, 5);
    }
};

TEST_F(D88ReaderRunTest, StepsAcrossSidesAndCylinders) {
    std::vector<ToolRun> cases = toolRuns();
    cases.push_back({"a run to the last sector of the disk",
                     78,
                     39,
                     0,
                     5,
                     6144,
                     {{39, 0, 5}, {39, 1, 1}, {39, 1, 2}, {39, 1, 3}, {39, 1, 4}, {39, 1, 5}}});
    for (const ToolRun& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(run(c.trackIndex, c.c, c.h, c.r, 3, c.length, c.length + 64), c.length);
        EXPECT_TRUE(
            sameBytes(destBytes(0, static_cast<std::size_t>(c.length)), sectorsData(c.sectors)));
        EXPECT_TRUE(untouchedFrom(static_cast<std::size_t>(c.length)));
    }
}

TEST_F(D88ReaderRunTest, StopsAtTheFirstChunkNotReadInFull) {
    // Past the last cylinder: (40, 0, 1) does not exist.
    EXPECT_EQ(run(79, 39, 1, 5, 3, 4096, 4096), 1024);
    EXPECT_TRUE(sameBytes(destBytes(0, 1024), sectorsData({{39, 1, 5}})));
    EXPECT_TRUE(untouchedFrom(1024));
    // The track index is taken as given: track 11 holds (5, 1, R), not (5, 0, R).
    EXPECT_EQ(run(11, 5, 0, 5, 3, 2048, 2048), 0);
}

TEST_F(D88ReaderRunTest, LengthsAndSizeCodes) {
    // One and a half chunks: 1024 bytes of R 4, then 512 of R 5.
    EXPECT_EQ(run(8, 4, 0, 4, 3, 1536, 2048), 1536);
    Bytes expected = sectorsData({{4, 0, 4}});
    const Bytes half = sectorData(4, 0, 5, 512);
    expected.insert(expected.end(), half.begin(), half.end());
    EXPECT_TRUE(sameBytes(destBytes(0, 1536), expected));
    EXPECT_TRUE(untouchedFrom(1536));

    for (std::int32_t length : {0, -1, -1024}) {
        EXPECT_EQ(run(8, 4, 0, 4, 3, length, 64), 0);
        EXPECT_TRUE(untouchedFrom(0));
    }
    for (std::int32_t n : {-1, 24, 31, 0x7FFFFFFF}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(run(8, 4, 0, 4, n, 1024, 1024), 0);
        EXPECT_TRUE(untouchedFrom(0));
    }

    // Size code 23 still reads: its chunk of 1 GiB is cut to the length. 24
    // gives 0, although readSector finds that sector.
    openImage(D88ImageBuilder()
                  .track(0, {sector(0, 0, 1, 23, 2, 100), sector(0, 0, 2, 24, 2, 100)})
                  .build());
    EXPECT_EQ(run(0, 0, 0, 1, 23, 100, 128), 100);
    EXPECT_TRUE(sameBytes(destBytes(0, 100), sectorData(0, 0, 1, 100)));
    EXPECT_TRUE(untouchedFrom(100));
    EXPECT_EQ(lookup(0, 0, 0, 2, 24, 100), 100);
    EXPECT_EQ(run(0, 0, 0, 2, 24, 100, 128), 0);
    EXPECT_TRUE(untouchedFrom(0));
}

TEST_F(D88ReaderReadTest, ShortOrOneSidedSectorsEndTheRun) {
    reader.setSectorRange(1, 2);
    // Track 0: R 1 in full, R 2 with only 512 bytes. Track 2: a one-sided
    // disk, whose next side (track 3) does not exist.
    openImage(D88ImageBuilder()
                  .track(0, {sector(0, 0, 1, 3, 2), sector(0, 0, 2, 3, 2, 512)})
                  .track(2, {sector(1, 0, 1, 3, 2), sector(1, 0, 2, 3, 2)})
                  .track(4, {sector(2, 0, 1, 3, 1, 2000)})
                  .track(6, {sector(3, 0, 6, 3, 2), sector(3, 0, 7, 3, 2)})
                  .build());
    EXPECT_EQ(run(0, 0, 0, 1, 3, 2048, 2048), 1024);
    EXPECT_TRUE(sameBytes(destBytes(1024, 512), sectorData(0, 0, 2, 512)));  // there, uncounted
    EXPECT_TRUE(untouchedFrom(1536));

    EXPECT_EQ(run(2, 1, 0, 1, 3, 3072, 3072), 2048);
    EXPECT_TRUE(untouchedFrom(2048));

    // A sector longer than the chunk gives exactly the chunk.
    EXPECT_EQ(run(4, 2, 0, 1, 3, 1024, 2048), 1024);
    EXPECT_TRUE(sameBytes(destBytes(0, 1024), sectorData(2, 0, 1, 1024)));
    EXPECT_TRUE(untouchedFrom(1024));

    // A start above lastSector never changes side: R counts up until a sector
    // is missing.
    EXPECT_EQ(run(6, 3, 0, 6, 3, 4096, 4096), 2048);
    EXPECT_TRUE(sameBytes(destBytes(0, 2048), sectorsData({{3, 0, 6}, {3, 0, 7}})));
}

}  // namespace
