// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// make-sample-d88, the sample disk maker that the README's first command
// runs: its one argument is the file to write, never an option it mistakes
// for a file name.
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Runs the sample maker as a separate process in an empty temporary directory, then compares its
// exit status, both output streams and what it left on disk with exact expectations.
const std::string kUsage = "Usage: make-sample-d88 OUTPUT.d88\n";

// The names come in the directory's own unspecified order, so a comparison with more than one name
// would need a sort first.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(MakeSampleD88Test, OptionsAndWrongArgumentsWriteNoFile) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::string help =
        kUsage + "Writes a sample D88 file that quorbel cuts OP, CB and ED from.\n";
    // Help succeeds only as the sole argument; beside a file name it is a usage error, as is a
    // lone "-".
    const Case cases[] = {
        {{"--help"}, 0, help, ""},
        {{}, 1, "", kUsage},
        {{"-o"}, 1, "", kUsage},
        {{"--output=sample.d88"}, 1, "", kUsage},
        {{"-"}, 1, "", kUsage},
        {{"--help", "sample.d88"}, 1, "", kUsage},
        {{"a.d88", "b.d88"}, 1, "", kUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args[0]);
        // A new directory for each case keeps a file left by one from failing the next.
        TempDir work;
        const RunResult result = runProgram(MAKE_SAMPLE_D88_PATH, c.args, work.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // Listing the directory catches a stray file under any name, such as one called "-o".
        EXPECT_EQ(filesIn(work.path()), std::vector<std::string>{});
    }
}

TEST(MakeSampleD88Test, WritesTheStandardDiskNamedSample) {
    TempDir work;
    const RunResult result = runProgram(MAKE_SAMPLE_D88_PATH, {"sample.d88"}, work.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // The disk name is part of the image, so the expected bytes need it too.
    EXPECT_TRUE(
        sameBytes(readFile(work.file("sample.d88")), standardDisk().name("SAMPLE").build()));
}

}  // namespace
