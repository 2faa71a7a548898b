// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The browser's file backend, run natively: reads at an offset from the
// bytes placed in memory, the end of the file, a read past it, and the
// reader on top of it cutting a run as it does from a disk file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "D88ImageBuilder.h"
#include "d88/D88Reader.h"
#include "d88/SystemFile.h"
#include "d88/SystemFileWeb.h"

namespace {

using d88::SystemFile;

class SystemFileWebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        d88::placeWebFile(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    void TearDown() override { d88::placeWebFile(nullptr, 0); }

    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1000);
};

struct ReadCase {
    const char* what;
    std::int64_t offset;
    std::int32_t count;
    std::int32_t delivered;
};

TEST_F(SystemFileWebTest, ReadsAtOffsetsUpToTheEndAndNothingPastIt) {
    const ReadCase cases[] = {
        {"the first bytes", 0, 16, 16},    {"bytes in the middle", 517, 100, 100},
        {"the last byte", 999, 1, 1},      {"a read across the end", 990, 64, 10},
        {"a read at the end", 1000, 8, 0}, {"a read past the end", 5000, 8, 0},
        {"a read of nothing", 10, 0, 0},
    };
    SystemFile file;
    ASSERT_EQ(file.open("any name"), 0);
    int lengthError = 0;
    EXPECT_EQ(file.length(lengthError), 1000);
    EXPECT_EQ(lengthError, 0);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> dest(static_cast<std::size_t>(c.count) + 4, 0xEE);
        int error = 0;
        EXPECT_EQ(file.readAt(c.offset, dest.data(), c.count, error), c.delivered);
        EXPECT_EQ(error, 0);  // the end of the file is no error
        for (std::int32_t i = 0; i < c.delivered; ++i) {
            ASSERT_EQ(dest[static_cast<std::size_t>(i)],
                      bytes[static_cast<std::size_t>(c.offset + i)]);
        }
        // Nothing is written beyond the bytes delivered.
        for (std::size_t i = static_cast<std::size_t>(c.delivered); i < dest.size(); ++i) {
            ASSERT_EQ(dest[i], 0xEE);
        }
    }
}

TEST_F(SystemFileWebTest, ANegativeOffsetOrAClosedFileIsAnError) {
    SystemFile file;
    std::uint8_t dest[4] = {};
    int error = 0;
    EXPECT_EQ(file.readAt(0, dest, 4, error), 0);
    EXPECT_EQ(error, EBADF);
    int lengthError = 0;
    EXPECT_EQ(file.length(lengthError), -1);
    EXPECT_EQ(lengthError, EBADF);
    ASSERT_EQ(file.open("disk.d88"), 0);
    error = 0;
    EXPECT_EQ(file.readAt(-1, dest, 4, error), 0);
    EXPECT_EQ(error, EINVAL);
    file.close();
    EXPECT_FALSE(file.isOpen());
}

TEST_F(SystemFileWebTest, NoPlacedBytesIsNoFileAndNoPathIsTheSameFile) {
    SystemFile file;
    ASSERT_EQ(file.open("OP"), 0);
    EXPECT_FALSE(file.isSameFile("OP"));  // the page writes no file of its own
    d88::placeWebFile(nullptr, 0);
    EXPECT_EQ(file.open("OP"), ENOENT);
    EXPECT_FALSE(file.isOpen());
}

// A null path names no file, even with bytes placed: the reader's open
// with none closes it rather than opening them.
TEST_F(SystemFileWebTest, ANullPathOpensNothing) {
    SystemFile file;
    EXPECT_EQ(file.open(nullptr), ENOENT);
    EXPECT_FALSE(file.isOpen());
    ASSERT_EQ(file.open("disk.d88"), 0);
    EXPECT_EQ(file.open(nullptr), ENOENT);
    EXPECT_FALSE(file.isOpen());

    D88Reader reader;
    ASSERT_TRUE(reader.open("disk.d88"));
    EXPECT_TRUE(reader.open(nullptr));
    EXPECT_EQ(reader.getImageCount(), 0);
    EXPECT_EQ(reader.getFileSize(), -1);
    std::uint8_t byte = 0;
    EXPECT_EQ(reader.readFileBytes(0, &byte, 1), -1);
}

TEST_F(SystemFileWebTest, TheReaderCutsARunFromPlacedBytes) {
    const Bytes disk = standardDisk().build();
    d88::placeWebFile(disk.data(), static_cast<std::int64_t>(disk.size()));
    D88Reader reader;
    ASSERT_TRUE(reader.open("disk.d88"));
    EXPECT_EQ(reader.getImageCount(), 1);
    ASSERT_TRUE(reader.selectImage(0));
    reader.setSectorRange(1, 5);
    std::vector<std::uint8_t> run(0x3000);
    EXPECT_EQ(reader.readSectors(48, 24, 0, 1, 3, run.data(), 0x3000), 0x3000);
    const ToolRun& op = toolRuns()[0];
    EXPECT_EQ(Bytes(run.begin(), run.end()), sectorsData(op.sectors));
    EXPECT_FALSE(reader.isOpenFile("disk.d88"));
}

// The count the page bounds a listing by: the bytes that reads delivered,
// not those they asked for, across opens and placings.
TEST_F(SystemFileWebTest, CountsTheBytesThatReadsDeliver) {
    SystemFile file;
    ASSERT_EQ(file.open("disk.d88"), 0);
    std::uint8_t dest[64];
    int error = 0;
    const std::int64_t start = d88::webFileBytesDelivered();
    EXPECT_EQ(file.readAt(0, dest, 64, error), 64);
    EXPECT_EQ(file.readAt(980, dest, 64, error), 20);  // across the end: 20 delivered
    EXPECT_EQ(file.readAt(1000, dest, 64, error), 0);
    EXPECT_EQ(file.readAt(-1, dest, 64, error), 0);
    EXPECT_EQ(d88::webFileBytesDelivered() - start, 84);
    d88::placeWebFile(bytes.data(), 10);
    ASSERT_EQ(file.open("disk.d88"), 0);
    EXPECT_EQ(file.readAt(0, dest, 64, error), 10);
    EXPECT_EQ(d88::webFileBytesDelivered() - start, 94);
}

}  // namespace
