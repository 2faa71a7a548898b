// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The read observer sees every run of bytes the file delivers, as stored;
// readFileBytes reads raw bytes without disturbing the operations around it.
#include <string>
#include <vector>

#include "ReaderFixture.h"

using namespace d88;  // the format's constants and helpers

namespace {

struct DeliveredRun {
    std::int64_t offset;
    Bytes bytes;
};

// Keeps every run it is told of; reads `nestedCount` bytes at the run's
// offset through readFileBytes inside each call when `reader` is set.
struct Recorder {
    std::vector<DeliveredRun> runs;
    D88Reader* reader = nullptr;
    std::int32_t nestedCount = 0;
    std::vector<std::int32_t> nestedResults;

    static void observe(void* context, std::int64_t offset, const std::uint8_t* bytes,
                        std::int32_t count) {
        Recorder& self = *static_cast<Recorder*>(context);
        self.runs.push_back({offset, Bytes(bytes, bytes + count)});
        if (self.reader != nullptr) {
            std::uint8_t nested[64];
            self.nestedResults.push_back(
                self.reader->readFileBytes(offset, nested, self.nestedCount));
        }
    }
};

class D88ReaderObserverTest : public ReaderFixture {
  protected:
    // Lists every track of image 0 and returns the records, one line each.
    std::string walkAll() {
        std::string listed;
        for (std::int32_t t = 0; t < kTrackCount; ++t) {
            D88Reader::SectorRecord records[300];
            D88Reader::TrackEnd end;
            const std::int32_t count = reader.listSectors(t, records, 300, &end);
            listed += std::to_string(t) + ":" + std::to_string(static_cast<int>(end));
            for (std::int32_t i = 0; i < count; ++i) {
                listed +=
                    " " + std::to_string(records[i].r) + "@" + std::to_string(records[i].offset);
            }
            listed += "\n";
        }
        return listed;
    }
};

// Each run holds the file's own bytes at its offset; with the tracks in
// order, no run repeats a byte of another.
TEST_F(D88ReaderObserverTest, ReportsEveryRunAsTheFileHoldsIt) {
    const Bytes file = standardDisk(40).build();
    Recorder recorder;
    reader.setReadObserver(&Recorder::observe, &recorder);
    openImage(file);
    walkAll();
    ASSERT_FALSE(recorder.runs.empty());
    std::int64_t last = 0;
    std::int64_t total = 0;
    for (const DeliveredRun& run : recorder.runs) {
        ASSERT_GE(run.offset, last);
        ASSERT_LE(run.offset + static_cast<std::int64_t>(run.bytes.size()),
                  static_cast<std::int64_t>(file.size()));
        const auto at = file.begin() + static_cast<std::ptrdiff_t>(run.offset);
        EXPECT_TRUE(
            sameBytes(run.bytes, Bytes(at, at + static_cast<std::ptrdiff_t>(run.bytes.size()))));
        last = run.offset + static_cast<std::int64_t>(run.bytes.size());
        total += static_cast<std::int64_t>(run.bytes.size());
    }
    // The walk skips sector data that lies past the window: fewer bytes.
    EXPECT_LT(total, static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(recorder.runs.front().offset, 0);
}

// An observer set after the reader has read bytes is handed at once what
// the reader holds: the selected image's header, then its window. A null
// one is told nothing more.
TEST_F(D88ReaderObserverTest, ANewObserverGetsTheBytesTheReaderHolds) {
    // The second image's header lies far past the window, which still holds
    // the first image's start when the second is selected.
    const Bytes first = standardDisk(40).build();
    const Bytes file = concat({first, standardDisk(2).name("SECOND").build()});
    const std::int64_t second = static_cast<std::int64_t>(first.size());
    openImage(file);
    Recorder recorder;
    reader.setReadObserver(&Recorder::observe, &recorder);
    ASSERT_EQ(recorder.runs.size(), 2u);
    EXPECT_EQ(recorder.runs[0].offset, 0);
    EXPECT_TRUE(
        sameBytes(recorder.runs[0].bytes, Bytes(file.begin(), file.begin() + kDiskHeaderSize)));
    EXPECT_EQ(recorder.runs[1].offset, 0);
    EXPECT_TRUE(sameBytes(recorder.runs[1].bytes,
                          Bytes(file.begin(), file.begin() + FileStream::kWindowSize)));

    reader.setReadObserver(nullptr, nullptr);
    ASSERT_TRUE(reader.selectImage(1));
    recorder.runs.clear();
    reader.setReadObserver(&Recorder::observe, &recorder);
    ASSERT_EQ(recorder.runs.size(), 2u);
    EXPECT_EQ(recorder.runs[0].offset, second);
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(second);
    EXPECT_TRUE(sameBytes(recorder.runs[0].bytes, Bytes(at, at + kDiskHeaderSize)));
    EXPECT_EQ(recorder.runs[1].offset, 0);

    // Without a selection only the window is handed over.
    EXPECT_FALSE(reader.selectImage(2));
    recorder.runs.clear();
    reader.setReadObserver(&Recorder::observe, &recorder);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].offset, 0);
    EXPECT_EQ(recorder.runs[0].bytes.size(), static_cast<std::size_t>(FileStream::kWindowSize));

    reader.setReadObserver(nullptr, nullptr);
    ASSERT_TRUE(reader.selectImage(0));
    walkAll();
    EXPECT_EQ(recorder.runs.size(), 1u);

    // A closed reader holds nothing; the observer stays across open.
    reader.close();
    Recorder again;
    reader.setReadObserver(&Recorder::observe, &again);
    EXPECT_TRUE(again.runs.empty());
    ASSERT_TRUE(reader.open(dir.file("disk.d88").c_str()));
    ASSERT_FALSE(again.runs.empty());
    EXPECT_EQ(again.runs[0].offset, 0);
}

// readFileBytes inside the observer is never reported back to it, and the
// walk around it lists the same records as without it.
TEST_F(D88ReaderObserverTest, ReadsInsideTheObserverLeaveTheWalkAlone) {
    const Bytes file = standardDisk(40, 5, {{3, 1, 2}}, {{7, 0, 4}}).build();
    openImage(file);
    const std::string plain = walkAll();
    Recorder quiet;
    reader.setReadObserver(&Recorder::observe, &quiet);
    quiet.runs.clear();  // what the reader held: the walk's last window
    ASSERT_TRUE(reader.open(dir.file("disk.d88").c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(walkAll(), plain);

    Recorder nesting;
    nesting.reader = &reader;
    nesting.nestedCount = 64;
    reader.setReadObserver(&Recorder::observe, &nesting);
    nesting.runs.clear();
    nesting.nestedResults.clear();
    ASSERT_GT(quiet.runs.size(), 2u);
    ASSERT_TRUE(reader.open(dir.file("disk.d88").c_str()));
    ASSERT_TRUE(reader.selectImage(0));
    EXPECT_EQ(walkAll(), plain);
    reader.setReadObserver(nullptr, nullptr);
    ASSERT_EQ(nesting.runs.size(), quiet.runs.size());
    for (std::size_t i = 0; i < quiet.runs.size(); ++i) {
        EXPECT_EQ(nesting.runs[i].offset, quiet.runs[i].offset);
        EXPECT_EQ(nesting.runs[i].bytes, quiet.runs[i].bytes);
    }
    ASSERT_EQ(nesting.nestedResults.size(), nesting.runs.size());
    for (const std::int32_t got : nesting.nestedResults) EXPECT_EQ(got, 64);
    EXPECT_EQ(reader.getFileError(), 0);
}

TEST_F(D88ReaderObserverTest, ReadFileBytesReadsTheFileAsStored) {
    // An image that claims 1000 bytes, in a file of 3000.
    Bytes file = D88ImageBuilder().diskSize(1000).trailer(Bytes(2312, 0x5A)).build();
    for (std::size_t k = 700; k < file.size(); ++k) file[k] = static_cast<std::uint8_t>(k * 7);
    openImage(file);
    const struct {
        std::int64_t offset;
        std::int32_t count, expected;
    } cases[] = {
        {0, 688, 688},                     // the header
        {990, 100, 100},                   // across the image's end
        {2990, 100, 10},                   // across the file's end
        {3000, 10, 0},                     // at the file's end
        {1LL << 41, 10, 0},                // far past it
        {5, 0, 0},                         // nothing asked for
        {5, -3, 0},         {-1, 10, -1},  // no such offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.count));
        std::uint8_t* into = guarded(200 + 688);
        ASSERT_EQ(reader.readFileBytes(c.offset, into, c.count), c.expected);
        if (c.expected > 0) {
            const auto at = file.begin() + static_cast<std::ptrdiff_t>(c.offset);
            EXPECT_TRUE(sameBytes(destBytes(0, static_cast<std::size_t>(c.expected)),
                                  Bytes(at, at + c.expected)));
        }
        EXPECT_TRUE(untouchedFrom(static_cast<std::size_t>(c.expected < 0 ? 0 : c.expected)));
    }
    EXPECT_EQ(reader.getFileError(), 0);
    reader.close();
    std::uint8_t byte = 0;
    EXPECT_EQ(reader.readFileBytes(0, &byte, 1), -1);
}

}  // namespace
