// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Listing a track's sector IDs in stored order.
#include "ReaderFixture.h"

using namespace d88;  // the format's constants and helpers

namespace {

class D88ReaderListTest : public ReaderFixture {
  protected:
    // Lists into a guarded buffer of `room` bytes, asking for `maxLength`.
    std::int32_t list(std::int32_t trackIndex, std::int32_t maxLength, std::size_t room = 256) {
        return reader.listSectorIds(trackIndex, guarded(room), maxLength);
    }

    // The listed bytes, and a check that nothing after them was touched.
    Bytes listed(std::int32_t count) const {
        const std::size_t size = static_cast<std::size_t>(count);
        EXPECT_TRUE(untouchedFrom(size)) << "bytes written past the result " << count;
        return destBytes(0, size);
    }
};

std::vector<SectorRecord> fiveSectors(std::uint8_t c) {
    std::vector<SectorRecord> sectors;
    for (std::uint8_t r = 1; r <= 5; ++r) sectors.push_back(sector(c, 0, r, 3, 5));
    return sectors;
}

TEST_F(D88ReaderListTest, ListsTheIdsOfATrackAsStored) {
    openImage(D88ImageBuilder().track(48, fiveSectors(24)).build());
    const Bytes all = {24, 0, 1, 3, 24, 0, 2, 3, 24, 0, 3, 3, 24, 0, 4, 3, 24, 0, 5, 3};
    struct Case {
        std::int32_t maxLength;
        std::int32_t result;
    } cases[] = {{64, 20}, {20, 20}, {12, 12}, {6, 4}, {3, 0}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLength);
        ASSERT_EQ(list(48, c.maxLength), c.result);
        EXPECT_TRUE(sameBytes(listed(c.result), Bytes(all.begin(), all.begin() + c.result)));
    }
}

TEST_F(D88ReaderListTest, EachHeadersOwnCountEndsTheListing) {
    auto withCounts = [](std::vector<std::uint16_t> counts) {
        std::vector<SectorRecord> sectors;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            sectors.push_back(sector(0, 0, static_cast<std::uint8_t>(i + 1), 0, counts[i], 8));
        }
        return sectors;
    };
    struct Case {
        const char* what;
        std::vector<std::uint16_t> counts;
        std::int32_t entries;
    } cases[] = {
        {"a one-sector track", {1}, 1},
        {"a first count of 3, then counts of 5", {3, 5, 5, 5, 5}, 5},
        {"a first count of 0, then counts of 5", {0, 5, 5, 5, 5}, 5},
        {"a count of 2 at position 2 does not end it", {5, 5, 2, 5, 7, 6}, 6},
        {"a count of 2 at position 1 ends it", {5, 2, 5, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Track 1 follows directly; a listing that runs on would show it.
        openImage(D88ImageBuilder()
                      .track(0, withCounts(c.counts))
                      .track(1, {sector(9, 9, 9, 0, 1)})
                      .build());
        ASSERT_EQ(list(0, 256), 4 * c.entries);
        const Bytes got = listed(4 * c.entries);
        for (std::size_t i = 0; i < got.size() / 4; ++i) EXPECT_EQ(got[4 * i + 2], i + 1);
    }
}

TEST_F(D88ReaderListTest, CountsOfZeroRunOnUntilDestIsFullOrTheFileEnds) {
    std::vector<SectorRecord> zeros;
    for (std::uint8_t r = 1; r <= 3; ++r) zeros.push_back(sector(1, 0, r, 0, 0, 0));
    // The listing takes track 1's record as a fourth header, then runs into
    // the end of the file.
    openImage(D88ImageBuilder().track(0, zeros).track(1, {sector(2, 0, 1, 0, 0, 0)}).build());
    ASSERT_EQ(list(0, 256), 16);
    EXPECT_TRUE(sameBytes(listed(16), {1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 2, 0, 1, 0}));
    ASSERT_EQ(list(0, 8), 8);
    EXPECT_TRUE(sameBytes(listed(8), {1, 0, 1, 0, 1, 0, 2, 0}));
}

TEST_F(D88ReaderListTest, FileEndingInsideAHeaderEndsTheListing) {
    Bytes image = D88ImageBuilder().track(0, fiveSectors(3)).build();
    // Cut the file 3 bytes into the third header: its ID bytes are there,
    // but no such header was read.
    image.resize(kDiskHeaderSize + 2 * (kSectorHeaderSize + 1024) + 3);
    openImage(image);
    ASSERT_EQ(list(0, 256), 8);
    EXPECT_TRUE(sameBytes(listed(8), {3, 0, 1, 3, 3, 0, 2, 3}));
}

TEST_F(D88ReaderListTest, ListsDuplicatesAndTheLastTrack) {
    openImage(
        D88ImageBuilder()
            .track(163, {sector(81, 1, 1, 0, 3), sector(81, 1, 1, 0, 3), sector(81, 1, 2, 1, 3)})
            .trackOffset(7, 0x80000000u)
            .trackOffset(8, 0x7FFFFFFFu)
            .build());
    ASSERT_EQ(list(163, 256), 12);
    EXPECT_TRUE(sameBytes(listed(12), {81, 1, 1, 0, 81, 1, 1, 0, 81, 1, 2, 1}));
    // No such track, outside 0 to 163, a negative offset, one past diskSize.
    for (std::int32_t track : {0, 164, -1, 7, 8}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(list(track, 256), 0);
        listed(0);
    }
}

TEST_F(D88ReaderListTest, TrackOffsetEqualToDiskSizeListsTheNextHeader) {
    // The next image's name field reads as sector ID (5, 6, 7, 8), count 1.
    Bytes next = D88ImageBuilder().build();
    const Bytes fakeHeader = {5, 6, 7, 8, 1, 0};
    std::copy(fakeHeader.begin(), fakeHeader.end(), next.begin());
    openImage(concat({D88ImageBuilder().trackOffset(0, kDiskHeaderSize).build(), next}));
    ASSERT_EQ(list(0, 256), 4);
    EXPECT_TRUE(sameBytes(listed(4), {5, 6, 7, 8}));
}

TEST_F(D88ReaderListTest, NothingIsListedWithoutFileOrSelection) {
    EXPECT_EQ(list(0, 256), 0);
    const std::string path =
        dir.put("disk.d88", D88ImageBuilder().track(0, fiveSectors(0)).build());
    ASSERT_TRUE(reader.open(path.c_str()));
    EXPECT_EQ(list(0, 256), 0);  // nothing selected: diskSize is 0
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(list(0, 256), 20);
    EXPECT_FALSE(reader.selectImage(1));
    EXPECT_EQ(list(0, 256), 0);
    ASSERT_TRUE(reader.selectImage(0));
    reader.close();
    EXPECT_EQ(list(0, 256), 0);
    listed(0);
}

}  // namespace
