// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The example program of D88Reader(3), as the page shows it, run on a file
// of three images: a standard disk, one whose first sector is short, and one
// without a track 0.
#include "TestSupport.h"

namespace {

TEST(D88ReaderExampleTest, ThePagesExampleRunsAsDescribed) {
    TempDir dir;
    const Bytes file = concat({standardDisk(1).name("FIRST").build(),
                               standardDisk(1, 5, {}, {{0, 0, 1}}).name("SHORT").build(),
                               D88ImageBuilder().name("EMPTY").build()});
    const RunResult result = runProgram(EXAMPLE_PATH, {dir.put("disk.d88", file)}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "image 0, FIRST: 5 records on track 0\n"
              "  sector 0 0 1 3: read\n"
              "image 1, SHORT: 5 records on track 0\n"
              "  sector 0 0 1 3: short\n"
              "image 2, EMPTY: 0 records on track 0\n"
              "  sector 0 0 1 3: missing\n");
    EXPECT_EQ(runProgram(EXAMPLE_PATH, {dir.file("missing.d88")}, dir.path()).status, 1);
}

}  // namespace
