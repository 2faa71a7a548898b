// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The reader's view of sector records: the lookup that says where a sector is
// or why it is not there, the listing of whole records, and where a run stops.
#include "ReaderFixture.h"

using namespace d88;  // the format's constants and helpers

namespace {

using Status = D88Reader::SectorStatus;
using TrackEnd = D88Reader::TrackEnd;

class D88ReaderRecordTest : public ReaderFixture {};

// Track 2 of a one-image file: a deleted FM record with a CRC error and a
// short data field, then a normal one, both claiming a count of 3, then a
// record with a count of 0 in front of the last one, whose count of 4 ends it.
std::vector<SectorRecord> oddTrack() {
    SectorRecord deleted = sector(1, 0, 1, 3, 3, 512);
    deleted.density = 0x40;
    deleted.deleted = 0x10;
    deleted.status = 0xB0;
    return {deleted, sector(1, 0, 2, 3, 3), sector(1, 0, 3, 0, 0), sector(1, 0, 4, 1, 4)};
}

TEST_F(D88ReaderRecordTest, ListsWholeRecordsWithTheirOffsets) {
    const Bytes file = D88ImageBuilder().track(2, oddTrack()).build();
    openImage(file);
    D88Reader::SectorRecord records[8];
    TrackEnd end = TrackEnd::kNoTrack;
    ASSERT_EQ(reader.listSectors(2, records, 8, &end), 4);
    EXPECT_EQ(end, TrackEnd::kLastRecord);
    EXPECT_EQ(reader.getTrackOffset(2), kDiskHeaderSize);

    const std::int64_t at[] = {688, 688 + 16 + 512, 688 + 2 * 16 + 512 + 1024,
                               688 + 3 * 16 + 512 + 1024 + 128};
    const std::int32_t sizes[] = {512, 1024, 128, 256};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].c, 1);
        EXPECT_EQ(records[i].r, i + 1);
        EXPECT_EQ(records[i].offset, at[i]);
        EXPECT_EQ(records[i].dataSize, sizes[i]);
        // The header really lies there: its R byte is the record's.
        EXPECT_EQ(file[static_cast<std::size_t>(at[i]) + 2], i + 1);
    }
    EXPECT_EQ(records[0].density, 0x40);
    EXPECT_EQ(records[0].deleted, 0x10);
    EXPECT_EQ(records[0].status, 0xB0);
    EXPECT_EQ(records[0].sectorCount, 3);
    EXPECT_EQ(records[1].density | records[1].deleted | records[1].status, 0);
    EXPECT_EQ(records[2].sectorCount, 0);
    EXPECT_EQ(records[3].n, 1);

    // The same walk as listSectorIds: the same records, in the same order.
    std::uint8_t ids[64];
    ASSERT_EQ(reader.listSectorIds(2, ids, sizeof ids), 16);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[4 * i + 2], records[i].r);
        EXPECT_EQ(ids[4 * i + 3], records[i].n);
    }
}

TEST_F(D88ReaderRecordTest, TellsWhyAListingEnded) {
    // The third header claims a count of 5 and the file ends after it.
    Bytes file = D88ImageBuilder()
                     .track(0, {sector(0, 0, 1, 0, 5), sector(0, 0, 2, 0, 5)})
                     .track(1, {sector(0, 1, 1, 0, 1)})
                     .build();
    file.resize(file.size() - 16 - 128 / 2);  // track 1's record, cut inside its data
    openImage(file);
    D88Reader::SectorRecord records[4];
    struct Case {
        std::int32_t track, maxCount, count;
        TrackEnd end;
    } cases[] = {
        {0, 4, 3, TrackEnd::kFileEnd},  // track 1's header is read as track 0's third record
        {0, 2, 2, TrackEnd::kFull},
        {0, 0, 0, TrackEnd::kFull},
        {1, 4, 1, TrackEnd::kFileEnd},  // the last record is whole, its data is not
        {5, 4, 0, TrackEnd::kNoTrack},
        {-1, 4, 0, TrackEnd::kNoTrack},
        {kTrackCount, 4, 0, TrackEnd::kNoTrack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "track " << c.track << ", room " << c.maxCount);
        TrackEnd end = TrackEnd::kLastRecord;
        EXPECT_EQ(reader.listSectors(c.track, records, c.maxCount, &end), c.count);
        EXPECT_EQ(end, c.end);
    }
    EXPECT_EQ(reader.getTrackOffset(5), -1);
}

// The last record ends a track only when the file holds all of it; a
// destination with room for exactly the track's records is no cut.
TEST_F(D88ReaderRecordTest, LastRecordEndsTheTrackOnlyWhenItsDataIsInTheFile) {
    const Bytes whole = D88ImageBuilder()
                            .track(0, {sector(0, 0, 1, 0, 2), sector(0, 0, 2, 0, 2)})
                            .track(1, {sector(0, 1, 1, 0, 1)})
                            .build();
    struct Case {
        const char* what;
        std::size_t cut;  // bytes taken off the end of the file
        std::int32_t track, maxCount, count;
        TrackEnd end;
    } cases[] = {
        {"room for exactly the track's records", 0, 0, 2, 2, TrackEnd::kLastRecord},
        {"room for fewer", 0, 0, 1, 1, TrackEnd::kFull},
        {"the file ends right after the last record", 0, 1, 4, 1, TrackEnd::kLastRecord},
        {"the file ends one byte into its data", 127, 1, 4, 1, TrackEnd::kFileEnd},
        {"the file ends one byte short of its end", 1, 1, 4, 1, TrackEnd::kFileEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openImage(Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut)));
        D88Reader::SectorRecord records[4];
        TrackEnd end = TrackEnd::kNoTrack;
        EXPECT_EQ(reader.listSectors(c.track, records, c.maxCount, &end), c.count);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(reader.getFileError(), 0);
    }
}

// Told of each run the file delivers: where the first began and the last
// ended, and how many bytes came.
struct ReadSpan {
    std::int64_t from = INT64_MAX, to = -1, bytes = 0;
    static void observe(void* context, std::int64_t offset, const std::uint8_t*,
                        std::int32_t count) {
        ReadSpan& span = *static_cast<ReadSpan*>(context);
        if (offset < span.from) span.from = offset;
        if (offset + count > span.to) span.to = offset + count;
        span.bytes += count;
    }
};

// A walk given a limit reads no header that starts at or past it and no byte
// past it (but the rest of a header that starts before it); reaching it ends
// the listing with kLimit where the file holds the data before it. Track 0
// is a chain of six records of 64 KiB, none of whose counts ends it; track 1
// follows it, two records of 128 bytes whose counts say 2.
TEST_F(D88ReaderRecordTest, ALimitEndsTheWalkAndNoByteIsReadPastIt) {
    constexpr std::int64_t kRecord = kSectorHeaderSize + 65535;
    std::vector<SectorRecord> chain;
    for (std::uint8_t r = 1; r <= 6; ++r) chain.push_back(sector(0, 0, r, 3, 0, 65535));
    const Bytes file = D88ImageBuilder()
                           .track(0, chain)
                           .track(1, {sector(0, 1, 1, 0, 2), sector(0, 1, 2, 0, 2)})
                           .build();
    auto at = [&](std::int64_t k) { return kDiskHeaderSize + k * kRecord; };
    const std::int64_t fileEnd = static_cast<std::int64_t>(file.size());
    const std::string whole = dir.put("chain.d88", file);
    const std::string cut = dir.put("cut.d88", Bytes(file.begin(), file.begin() + at(6) - 10));
    // The file ends 12 bytes into the third header, 4 past a limit 8 bytes into it.
    const std::string cutHeader =
        dir.put("cut-header.d88", Bytes(file.begin(), file.begin() + at(2) + 12));
    struct Case {
        const char* what;
        const std::string& path;
        std::int32_t track, maxCount;
        std::int64_t limit;
        std::int32_t count;
        TrackEnd end;
        std::int64_t readUpTo;  // no delivered byte lies at or past this
    } cases[] = {
        {"a limit where a record starts", whole, 0, 8, at(2), 2, TrackEnd::kLimit, at(2)},
        {"a limit inside a header: it is read whole", whole, 0, 8, at(2) + 8, 3, TrackEnd::kLimit,
         at(2) + kSectorHeaderSize},
        {"a limit inside a record's data, near its header", whole, 0, 8, at(1) + 1000, 2,
         TrackEnd::kLimit, at(1) + 1000},
        // The header that starts before the limit is read as far as the file
        // goes, past the limit, and never listed, since it is not whole.
        {"the file ends inside a header that straddles the limit", cutHeader, 0, 8, at(2) + 8, 2,
         TrackEnd::kFileEnd, at(2) + 12},
        {"a limit at the track's start", whole, 0, 8, at(0), 0, TrackEnd::kLimit, at(0)},
        {"a limit where the next track starts", whole, 0, 8, at(6), 6, TrackEnd::kLimit, at(6)},
        {"the file ends inside the data before the limit", cut, 0, 8, at(6), 6, TrackEnd::kFileEnd,
         at(6)},
        {"a limit that the walk reaches with its last record", whole, 0, 2, at(2), 2,
         TrackEnd::kLimit, at(2)},
        {"a destination full before the limit", whole, 0, 1, at(2), 1, TrackEnd::kFull, at(2)},
        {"the last record by its count before the limit", whole, 1, 8, fileEnd, 2,
         TrackEnd::kLastRecord, fileEnd},
        {"no limit", whole, 0, 8, D88Reader::kNoLimit, 8, TrackEnd::kFull, fileEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened afresh, so that the window left by the last case serves nothing.
        ASSERT_TRUE(reader.open(c.path.c_str()));
        ASSERT_TRUE(reader.selectImage(0));
        ReadSpan span;
        reader.setReadObserver(&ReadSpan::observe, &span);
        span = ReadSpan{};  // what open read: the first window
        D88Reader::SectorRecord records[8];
        TrackEnd end = TrackEnd::kNoTrack;
        EXPECT_EQ(reader.listSectors(c.track, records, c.maxCount, &end, c.limit), c.count);
        EXPECT_EQ(end, c.end);
        // The chain's records, where they are; past them lie track 1's.
        for (std::int32_t k = 0; k < c.count && k < 6 && c.track == 0; ++k) {
            EXPECT_EQ(records[k].offset, at(k));
        }
        EXPECT_LE(span.to, c.readUpTo);
        EXPECT_EQ(reader.getFileError(), 0);
        reader.setReadObserver(nullptr, nullptr);
    }
}

// A track that starts past the file's end holds no record, whatever the
// limit: the walk ends with the file's end, also where the stream last
// tried to load its window right there and got nothing.
TEST_F(D88ReaderRecordTest, ATrackPastTheFilesEndEndsWithTheFile) {
    const Bytes file = D88ImageBuilder()
                           .track(0, {sector(0, 0, 1, 0, 1)})
                           .trackOffset(1, 100000)
                           .diskSize(200000)
                           .build();
    openImage(file);
    const std::int64_t start = reader.getTrackOffset(1);
    ASSERT_EQ(start, 100000);
    D88Reader::SectorRecord records[4];
    for (const std::int64_t limit : {D88Reader::kNoLimit, start, start + 16}) {
        for (const std::int32_t room : {4, 0}) {
            SCOPED_TRACE(::testing::Message() << "limit " << limit << ", room " << room);
            TrackEnd end = TrackEnd::kNoTrack;
            EXPECT_EQ(reader.listSectors(1, records, room, &end, limit), 0);
            EXPECT_EQ(end, room == 0 && limit > start ? TrackEnd::kFull : TrackEnd::kFileEnd);
        }
    }
    EXPECT_EQ(reader.getFileError(), 0);
}

// Past a record larger than the window, the stream loads only the next
// header: a lookup and a listing through a chain of 64 KiB records, whose
// counts never end them, read 16 bytes of each record after the first.
TEST_F(D88ReaderRecordTest, PastLargeRecordsOnlyTheHeadersAreRead) {
    std::vector<SectorRecord> chain;
    for (std::uint8_t r = 1; r <= 6; ++r) chain.push_back(sector(0, 0, r, 3, 65535, 65535));
    openImage(D88ImageBuilder().track(0, chain).build());
    ReadSpan span;
    reader.setReadObserver(&ReadSpan::observe, &span);
    span = ReadSpan{};  // the first window, which holds the first header
    EXPECT_EQ(reader.findSector(0, 9, 9, 9, 3, nullptr), Status::kNoSector);
    EXPECT_EQ(span.bytes, 5 * kSectorHeaderSize);
    span = ReadSpan{};
    D88Reader::SectorRecord records[8];
    TrackEnd end = TrackEnd::kNoTrack;
    EXPECT_EQ(reader.listSectors(0, records, 8, &end), 6);
    EXPECT_EQ(end, TrackEnd::kFileEnd);
    // The lookup left the last header in the window: a window at the
    // track's start, then the headers.
    EXPECT_EQ(span.bytes, FileStream::kWindowSize + 5 * kSectorHeaderSize);
    reader.setReadObserver(nullptr, nullptr);
}

TEST_F(D88ReaderRecordTest, FindSectorSaysWhereOrWhyNot) {
    openImage(D88ImageBuilder().track(2, oddTrack()).build());
    struct Case {
        const char* what;
        std::int32_t track, c, h, r, n;
        Status status;
        std::int64_t offset;
    } cases[] = {
        {"the first record", 2, 1, 0, 1, 3, Status::kFound, 688},
        {"the second record", 2, 1, 0, 2, 3, Status::kFound, 688 + 16 + 512},
        {"a count of 0 ends the scan, even on the wanted ID", 2, 1, 0, 3, 0, Status::kNoSector, 0},
        {"behind a count of 0", 2, 1, 0, 4, 1, Status::kNoSector, 0},
        {"the ID with another size code", 2, 1, 0, 2, 2, Status::kNoSector, 0},
        {"an ID argument outside a byte", 2, 1, 0, 2 + 256, 3, Status::kNoSector, 0},
        {"a track the image does not hold", 3, 1, 0, 1, 3, Status::kNoTrack, 0},
        {"a track index past 163", kTrackCount, 1, 0, 1, 3, Status::kNoTrack, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D88Reader::SectorRecord found{};
        found.offset = -7;
        EXPECT_EQ(reader.findSector(c.track, c.c, c.h, c.r, c.n, &found), c.status);
        EXPECT_EQ(found.offset, c.status == Status::kFound ? c.offset : -7);
    }
    reader.close();
    EXPECT_EQ(reader.findSector(2, 1, 0, 1, 3, nullptr), Status::kNoTrack);
}

// The sectors of a run on a disk of two cylinders, R 1 to 5 on each side.
TEST_F(D88ReaderRecordTest, RunStopNamesTheSectorAndTheReason) {
    std::vector<SectorRecord> side0;
    for (std::uint8_t r = 1; r <= 5; ++r) side0.push_back(sector(0, 0, r, 3, 5));
    side0[3] = sector(0, 0, 4, 3, 5, 512);  // (0, 0, 4) holds half a sector
    std::vector<SectorRecord> side1;
    for (std::uint8_t r = 1; r <= 5; ++r) side1.push_back(sector(0, 1, r, 3, 5));
    openImage(D88ImageBuilder().track(0, side0).track(1, side1).build());
    reader.setSectorRange(1, 5);
    struct Case {
        const char* what;
        std::int32_t track, r, n, length, result;
        D88Reader::RunStop stop;
    } cases[] = {
        {"read whole across the side",
         1,
         1,
         3,
         5 * 1024,
         5 * 1024,
         {Status::kFound, 0, 0, 0, 0, 0, 0}},
        {"a short sector", 0, 2, 3, 4096, 2048, {Status::kShortSector, 0, 0, 0, 4, 3, 512}},
        {"a short last chunk is no stop", 0, 3, 3, 1536, 1536, {Status::kFound, 0, 0, 0, 0, 0, 0}},
        {"no sector of that number", 0, 6, 3, 1024, 0, {Status::kNoSector, 0, 0, 0, 6, 3, 0}},
        {"no track after side 1", 1, 5, 3, 2048, 1024, {Status::kNoTrack, 2, 1, 0, 1, 3, 0}},
        {"a size code past 23", 0, 1, 24, 1024, 0, {Status::kNoSector, 0, 0, 0, 1, 24, 0}},
        {"nothing asked", 0, 9, 3, 0, 0, {Status::kFound, 0, 0, 0, 0, 0, 0}},
        {"less than nothing asked", 0, 9, 3, -5, 0, {Status::kFound, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t h = c.track == 1 ? 1 : 0;
        D88Reader::RunStop stop{};
        std::uint8_t* into = guarded(8192);
        EXPECT_EQ(reader.readSectors(c.track, 0, h, c.r, c.n, into, c.length, &stop), c.result);
        // The stop does not change what the run returns.
        EXPECT_EQ(reader.readSectors(c.track, 0, h, c.r, c.n, into, c.length), c.result);
        EXPECT_EQ(stop.status, c.stop.status);
        EXPECT_EQ(stop.trackIndex, c.stop.trackIndex);
        EXPECT_EQ(stop.c, c.stop.c);
        EXPECT_EQ(stop.h, c.stop.h);
        EXPECT_EQ(stop.r, c.stop.r);
        EXPECT_EQ(stop.n, c.stop.n);
        EXPECT_EQ(stop.bytesCopied, c.stop.bytesCopied);
    }
}

// A file that ends inside a sector's data holds fewer bytes than the chunk:
// the run stops at that sector as a short one, with the bytes that are
// there, and no read failed. The sector lies inside the stream's first
// window, or beyond it.
TEST_F(D88ReaderRecordTest, FileEndingInsideTheDataIsAShortSector) {
    struct Case {
        const char* what;
        Bytes whole;
        std::int32_t track;
        std::uint8_t c, h, r;
    } cases[] = {
        {"inside the first window",
         D88ImageBuilder().track(0, {sector(0, 0, 1, 3, 2), sector(0, 0, 2, 3, 2)}).build(), 0, 0,
         0, 2},
        {"beyond the first window", standardDisk(2).build(), 3, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file ends 40 bytes into the data of the track's last sector.
        openImage(Bytes(c.whole.begin(), c.whole.end() - (1024 - 40)));
        EXPECT_EQ(reader.readSector(c.track, c.c, c.h, c.r, 3, guarded(1024), 1024), 40);
        EXPECT_TRUE(sameBytes(destBytes(0, 40), sectorData(c.c, c.h, c.r, 40)));
        EXPECT_TRUE(untouchedFrom(40));
        EXPECT_EQ(reader.getFileError(), 0);

        D88Reader::RunStop stop{};
        reader.setSectorRange(1, c.r);
        EXPECT_EQ(reader.readSectors(c.track, c.c, c.h, c.r - 1, 3, guarded(2048), 2048, &stop),
                  1024);
        EXPECT_EQ(stop.status, Status::kShortSector);
        EXPECT_EQ(stop.trackIndex, c.track);
        EXPECT_EQ(stop.r, c.r);
        EXPECT_EQ(stop.bytesCopied, 40);
        EXPECT_EQ(reader.getFileError(), 0);
    }
}

TEST_F(D88ReaderRecordTest, ImageQueriesFollowTheSelection) {
    // Before any selection the image offset is 0, as at construction; only a
    // failed selection makes it -1.
    EXPECT_EQ(D88Reader().getImageOffset(), 0);
    const Bytes first =
        D88ImageBuilder().writeProtect(0x10).track(0, {sector(0, 0, 1, 0, 1)}).build();
    const Bytes second = D88ImageBuilder().diskSize(0x80000000u).build();
    openImage(concat({first, second}));
    EXPECT_EQ(reader.getWriteProtect(), 0x10);
    EXPECT_EQ(reader.getImageOffset(), 0);
    EXPECT_EQ(reader.getDiskSize(), static_cast<std::int32_t>(first.size()));
    EXPECT_EQ(reader.getFileSize(), static_cast<std::int64_t>(first.size() + second.size()));
    ASSERT_TRUE(reader.selectImage(1));
    EXPECT_EQ(reader.getWriteProtect(), 0);
    EXPECT_EQ(reader.getImageOffset(), static_cast<std::int32_t>(first.size()));
    EXPECT_EQ(reader.getDiskSize(), INT32_MIN);
    EXPECT_FALSE(reader.selectImage(2));
    EXPECT_EQ(reader.getWriteProtect(), -1);
    EXPECT_EQ(reader.getImageOffset(), -1);
    reader.close();
    EXPECT_EQ(reader.getFileSize(), -1);
}

}  // namespace
