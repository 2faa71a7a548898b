// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The quorbel program as a user runs it: arguments, messages, exit status and
// the exact bytes of every file it leaves in its directory.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace {

const std::string kUsage = "Usage: quorbel [d88file]\n";
const std::string kOpenFailure =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
const std::string kAllThree = "cutting ... OP\ncutting ... CB\ncutting ... ED\n";

const Bytes& expectedOp() {
    static const Bytes bytes = sectorsData(toolRuns()[0].sectors);
    return bytes;
}
const Bytes& expectedCb() {
    static const Bytes bytes = sectorsData(toolRuns()[1].sectors);
    return bytes;
}
const Bytes& expectedEd() {
    static const Bytes bytes = sectorsData(toolRuns()[2].sectors);
    return bytes;
}

Bytes diskWithout(const std::vector<Chs>& missing) {
    return standardDisk(40, 5, missing).build();
}

class QuorbelToolTest : public ::testing::Test {
  protected:
    RunResult quorbel(const std::vector<std::string>& args) {
        return runProgram(quorbelPath(), args, work.path());
    }

    // Every regular file in the work directory with its bytes.
    std::map<std::string, Bytes> files() const {
        std::map<std::string, Bytes> all;
        for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                all[entry.path().filename().string()] = readFile(entry.path().string());
            }
        }
        return all;
    }

    TempDir work;
    TempDir inputs;  // D88 files live apart, so that `files` sees only output
};

TEST_F(QuorbelToolTest, WrongArgumentCountPrintsUsage) {
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    for (const auto& args : {std::vector<std::string>{}, {disk, disk}, {disk, "x", "y"}}) {
        SCOPED_TRACE(args.size());
        const RunResult result = quorbel(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kUsage);
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(QuorbelToolTest, UnopenablePathPrintsTheOpenFailureMessage) {
    const Bytes old = {'o', 'l', 'd'};
    work.put("OP", old);
    for (const std::string& path : {std::string(), inputs.file("missing.d88"), inputs.path()}) {
        SCOPED_TRACE(path);
        const RunResult result = quorbel({path});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kOpenFailure);
        EXPECT_EQ(result.err.size(), 30u);
        const auto left = files();
        EXPECT_EQ(left.size(), 1u);
        EXPECT_EQ(left.at("OP"), old);
    }
}

// A FIFO that no program writes to, and a character device, are no files
// to cut from: refused at once, without waiting for a writer.
TEST_F(QuorbelToolTest, NamedPipeAndDevicesAreRefusedAtOnce) {
    if (crlfTextStreams()) GTEST_SKIP() << "no FIFO or /dev/zero for a Windows build";
    const std::string fifo = inputs.file("fifo.d88");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        const RunResult result = quorbel({path});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kOpenFailure);
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(QuorbelToolTest, PipeOnStandardInputIsRefused) {
    // A pipe cannot be read at an offset, and every lookup reads at one.
    const Bytes disk = D88ImageBuilder().track(48, {sector(24, 0, 1, 3, 1)}).build();
    RunOptions options;
    options.input = &disk;
    const RunResult result = runProgram(quorbelPath(), {"/dev/stdin"}, work.path(), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kOpenFailure);
    EXPECT_TRUE(files().empty());
}

TEST_F(QuorbelToolTest, CutsTheThreeRunsOfTheStandardDisk) {
    const RunResult result = quorbel({inputs.put("disk.d88", standardDisk().build())});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAllThree);
    EXPECT_EQ(result.err, "");
    const auto out = files();
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(sameBytes(out.at("OP"), expectedOp()));
    EXPECT_TRUE(sameBytes(out.at("CB"), expectedCb()));
    EXPECT_TRUE(sameBytes(out.at("ED"), expectedEd()));
}

// Names in Japanese and outside the Japanese code page: on Windows they come
// through the UTF-16 command line, which no code page can spoil.
TEST_F(QuorbelToolTest, OpensFilesWhateverTheirNames) {
    for (const char* name : {"ゲーム.d88", "ディスク イメージ（１）.d88", "디스크💾.d88"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const RunResult result =
            runProgram(quorbelPath(), {inputs.put(name, standardDisk().build())}, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, kAllThree);
        EXPECT_TRUE(sameBytes(readFile(dir.file("OP")), expectedOp()));
    }
}

TEST_F(QuorbelToolTest, ReadsOnlyTheFirstImage) {
    // The second image holds the disk the tool wants; the first is empty.
    const Bytes file = concat({D88ImageBuilder().build(), standardDisk().build()});
    const RunResult result = quorbel({inputs.put("disk.d88", file)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(files().empty());
}

TEST_F(QuorbelToolTest, RunsThatDeliverNothingLeaveFilesAlone) {
    const Bytes old = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* what;
        Bytes disk;
    } cases[] = {
        {"empty file", {}},
        {"shorter than a disk header", Bytes(687, 0)},
        {"the first sector of every run missing", diskWithout({{24, 0, 1}, {4, 0, 4}, {28, 0, 1}})},
        {"the first run's first sector cut short",
         D88ImageBuilder().track(48, {sector(24, 0, 1, 3, 5, 1000)}).build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work.put("OP", old);
        work.put("CB", old);
        work.put("ED", old);
        const RunResult result = quorbel({inputs.put("disk.d88", c.disk)});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        const auto left = files();
        EXPECT_EQ(left.size(), 3u);
        for (const auto& [name, bytes] : left) EXPECT_EQ(bytes, old) << name;
    }
}

TEST_F(QuorbelToolTest, RunEndingEarlyLeavesZeroBytesInAFreshProcess) {
    // Only (24, 0, 1) of the OP run exists in full; CB and ED are complete.
    const RunResult result = quorbel({inputs.put("disk.d88", diskWithout({{24, 0, 2}}))});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAllThree);
    Bytes op = sectorsData({{24, 0, 1}});
    op.resize(12288, 0);
    const auto out = files();
    EXPECT_TRUE(sameBytes(out.at("OP"), op));
    EXPECT_TRUE(sameBytes(out.at("CB"), expectedCb()));
    EXPECT_TRUE(sameBytes(out.at("ED"), expectedEd()));
}

TEST_F(QuorbelToolTest, BytesCarryOverFromTheEarlierCut) {
    // OP complete; of CB only (4, 0, 4) and (4, 0, 5): CB's second half is
    // what OP left in the buffer, the data of (24, 0, 3) and (24, 0, 4).
    const RunResult result = quorbel({inputs.put("disk.d88", diskWithout({{4, 1, 1}}))});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAllThree);
    const auto out = files();
    EXPECT_TRUE(sameBytes(out.at("OP"), expectedOp()));
    EXPECT_TRUE(
        sameBytes(out.at("CB"), sectorsData({{4, 0, 4}, {4, 0, 5}, {24, 0, 3}, {24, 0, 4}})));
    EXPECT_TRUE(sameBytes(out.at("ED"), expectedEd()));
}

TEST_F(QuorbelToolTest, ExistingFilesAreTruncatedAndWrittenAnew) {
    work.put("OP", Bytes(20000, 'x'));
    work.put("CB", Bytes(10, 'x'));
    // ED's run is missing, so the old ED stays as it was.
    work.put("ED", Bytes(5, 'e'));
    const RunResult result = quorbel({inputs.put("disk.d88", diskWithout({{28, 0, 1}}))});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "cutting ... OP\ncutting ... CB\n");
    const auto out = files();
    EXPECT_TRUE(sameBytes(out.at("OP"), expectedOp()));
    EXPECT_TRUE(sameBytes(out.at("CB"), expectedCb()));
    EXPECT_EQ(out.at("ED"), Bytes(5, 'e'));
}

TEST_F(QuorbelToolTest, OutputFileFailuresAreReportedAndTheRestRuns) {
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    struct Case {
        const char* what;
        const char* failing;
        std::string message;
        void (*prepare)(const std::string& path);
    } cases[] = {
        // Windows refuses to open a directory for writing as a denied access.
        {"OP is a directory", "OP",
         "quorbel: cannot create OP: " +
             std::string(std::strerror(crlfTextStreams() ? EACCES : EISDIR)),
         [](const std::string& p) { ASSERT_TRUE(std::filesystem::create_directory(p)); }},
        {"CB is on a full disk", "CB",
         "quorbel: cannot write CB: " + std::string(std::strerror(ENOSPC)),
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/full", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir.file(c.failing));
        const RunResult result = runProgram(quorbelPath(), {disk}, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, kAllThree);
        EXPECT_EQ(result.err, c.message + "\n");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"CB", "ED", "OP"}));
        for (const auto& [name, expected] :
             {std::pair{"OP", &expectedOp()}, {"CB", &expectedCb()}, {"ED", &expectedEd()}}) {
            if (std::string(name) != c.failing) {
                EXPECT_TRUE(sameBytes(readFile(dir.file(name)), *expected)) << name;
            }
        }

        // On one stream, the row's line comes before its failure.
        RunOptions oneStream;
        oneStream.stderrToStdout = true;
        const RunResult both = runProgram(quorbelPath(), {disk}, dir.path(), oneStream);
        std::string expected = kAllThree;
        const std::string line = std::string("cutting ... ") + c.failing + "\n";
        expected.insert(expected.find(line) + line.size(), c.message + "\n");
        EXPECT_EQ(both.out, expected);
        EXPECT_EQ(both.status, 1);
    }
}

// The close fails (EIO) after the write went well, or after the write failed
// too: the first failure is the one the user is told of.
TEST_F(QuorbelToolTest, FailedCloseIsReported) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "write and close fail" : "close fails");
        TempDir dir;
        if (fullDisk) {
            ASSERT_EQ(::symlink("/dev/full", dir.file("CB").c_str()), 0);
        }
        RunOptions options;
        options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_FAIL_CLOSE", "CB"}};
        const RunResult result = runProgram(quorbelPath(), {disk}, dir.path(), options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, kAllThree);
        EXPECT_EQ(result.err, "quorbel: cannot write CB: " +
                                  std::string(std::strerror(fullDisk ? ENOSPC : EIO)) + "\n");
        EXPECT_TRUE(sameBytes(readFile(dir.file("OP")), expectedOp()));
        EXPECT_TRUE(sameBytes(readFile(dir.file("ED")), expectedEd()));
    }
}

// Every read of the D88 file fails in turn, at once or after delivering half
// of its bytes. A failed read is reported and exits 1; no file gets bytes
// other than its run's, and a row whose run met the error leaves its old
// file as it was.
TEST_F(QuorbelToolTest, ReadErrorsAreReportedAndNoFileGetsOtherBytes) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const Bytes old = {'o', 'l', 'd'};
    const std::pair<const char*, const Bytes*> rows[] = {
        {"OP", &expectedOp()}, {"CB", &expectedCb()}, {"ED", &expectedEd()}};
    struct Case {
        const char* what;
        Bytes disk;
    } cases[] = {
        {"the standard disk", standardDisk().build()},
        {"a chain of two images", concat({standardDisk().build(), standardDisk(2).build()})},
        // Tracks of 8 sectors: each run spans two loads of the stream's window.
        {"runs that span two windows", standardDisk(40, 8).build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = inputs.put("disk.d88", c.disk);
        const long reads = preadCount(quorbelPath(), {disk}, work.path());
        ASSERT_GE(reads, 4);
        std::set<std::string> failedRows;
        int allCut = 0;
        for (long call = 1; call <= reads; ++call) {
            for (const bool shortFirst : {false, true}) {
                SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
                TempDir dir;
                for (const auto& row : rows) dir.put(row.first, old);
                const RunResult result =
                    runProgram(quorbelPath(), {disk}, dir.path(), preadFault(call, shortFirst));
                EXPECT_EQ(result.status, 1);
                if (result.err == kOpenFailure) {  // the first header could not be read
                    EXPECT_TRUE(call == 1 && !shortFirst);
                    EXPECT_EQ(result.out, "");
                    for (const auto& row : rows) EXPECT_EQ(readFile(dir.file(row.first)), old);
                    continue;
                }
                EXPECT_EQ(result.err,
                          "quorbel: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
                std::string announced;
                int kept = 0;
                for (const auto& [name, expected] : rows) {
                    const Bytes now = readFile(dir.file(name));
                    if (now == old) {
                        failedRows.insert(name);
                        ++kept;
                    } else {
                        EXPECT_TRUE(sameBytes(now, *expected)) << name;
                        announced += std::string("cutting ... ") + name + "\n";
                    }
                }
                EXPECT_EQ(result.out, announced);
                // One run met the error, or the selection of image 0 did.
                EXPECT_TRUE(kept == 0 || kept == 1 || kept == 3) << kept;
                if (kept == 0) ++allCut;
            }
        }
        // Each row's reads were among those that failed, and so was a read
        // of the enumeration, after which all three are still cut.
        EXPECT_EQ(failedRows, (std::set<std::string>{"CB", "ED", "OP"}));
        EXPECT_GT(allCut, 0);
    }
}

// The D88 file is cut short before each read in turn, below the length it
// had when quorbel opened it: a read that then comes up short has failed,
// never met the file's end. It is reported with its own reason, and no file
// gets bytes other than its run's.
TEST_F(QuorbelToolTest, FileThatShrinksWhileCutIsAReadError) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const Bytes disk = standardDisk().build();
    const std::string path = inputs.put("disk.d88", disk);
    const long reads = preadCount(quorbelPath(), {path}, work.path());
    ASSERT_GE(reads, 3);
    for (long call = 1; call <= reads; ++call) {
        SCOPED_TRACE("shrunk before pread " + std::to_string(call));
        inputs.put("disk.d88", disk);
        TempDir dir;
        const RunResult result =
            runProgram(quorbelPath(), {path}, dir.path(), shrinkBeforePread(call, 100000));
        EXPECT_EQ(result.status, 1);
        // Each run past the cut that reads after it fails: one message each,
        // ED's, whose read is the last, among them.
        const std::string message =
            "quorbel: cannot read " + path + ": the file is shorter than when it was opened\n";
        EXPECT_TRUE(result.err == message || result.err == message + message) << result.err;
        std::string announced;
        const std::pair<const char*, const Bytes*> rows[] = {
            {"OP", &expectedOp()}, {"CB", &expectedCb()}, {"ED", &expectedEd()}};
        for (const auto& [name, expected] : rows) {
            const Bytes now = readFile(dir.file(name));
            if (now.empty()) continue;
            EXPECT_TRUE(sameBytes(now, *expected)) << name;
            announced += std::string("cutting ... ") + name + "\n";
        }
        EXPECT_EQ(result.out, announced);
        EXPECT_TRUE(readFile(dir.file("ED")).empty());
    }
}

// Each read in turn delivers half of its bytes, the read of the rest fails
// with EIO, and every read after it with ENXIO: where the stream tries again
// at once, errno is ENXIO by the time the failure is reported. The message
// gives the reason of the read that failed first, each later one its own.
TEST_F(QuorbelToolTest, ReadErrorGivesTheReasonOfTheReadThatFailed) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    const long reads = preadCount(quorbelPath(), {disk}, work.path());
    ASSERT_GE(reads, 4);
    const std::string prefix = "quorbel: cannot read " + disk + ": ";
    for (long call = 1; call <= reads; ++call) {
        SCOPED_TRACE("pread " + std::to_string(call));
        RunOptions options = preadFault(call, true);
        options.env.emplace_back("QUORBEL_FAIL_PREAD_THEN", std::to_string(ENXIO));
        TempDir dir;
        const RunResult result = runProgram(quorbelPath(), {disk}, dir.path(), options);
        EXPECT_EQ(result.status, 1);
        std::string expected = prefix + std::strerror(EIO) + "\n";
        const std::string later = prefix + std::strerror(ENXIO) + "\n";
        while (expected.size() < result.err.size()) expected += later;
        EXPECT_EQ(result.err, expected);
    }
}

// A message shows the D88 file's path as d88list does: no byte of a name
// reaches the terminal as a control (ESC, BEL), and no character makes the
// message read in another order (U+202E, RIGHT-TO-LEFT OVERRIDE).
TEST_F(QuorbelToolTest, ReadErrorMessageEscapesThePath) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"title \x1B]0;x\x07 bell.d88", "title \\x1B]0;x\\x07 bell.d88"},
        {"rlo \xE2\x80\xAEgpj.d88", "rlo \\xE2\\x80\\xAEgpj.d88"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string disk = inputs.put(c.name, standardDisk().build());
        // The first read is the enumeration's: the one after it fails.
        const RunResult result =
            runProgram(quorbelPath(), {disk}, work.path(), preadFault(2, false));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "quorbel: cannot read " + inputs.path() + "/" + c.shown + ": " +
                                  std::strerror(EIO) + "\n");
    }
}

// A standard output that fails gives its reason: a full disk, and a write
// that is refused with EINVAL, which is no broken pipe on Windows either.
TEST_F(QuorbelToolTest, StandardOutputThatCannotBeWrittenIsReported) {
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    RunOptions full, refusing;
    full.stdoutPath = "/dev/full";
    refusing.stdoutRefusesWrites = true;
    for (const auto& [options, error] : {std::pair{full, ENOSPC}, std::pair{refusing, EINVAL}}) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        const RunResult result = runProgram(quorbelPath(), {disk}, dir.path(), options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "quorbel: cannot write standard output: " +
                                  std::string(std::strerror(error)) + "\n");
        EXPECT_TRUE(sameBytes(readFile(dir.file("OP")), expectedOp()));
        EXPECT_TRUE(sameBytes(readFile(dir.file("CB")), expectedCb()));
        EXPECT_TRUE(sameBytes(readFile(dir.file("ED")), expectedEd()));
    }
}

// A pager that quit, or `| head`, ends no cut: the write fails, is reported
// once, and every file is still cut.
TEST_F(QuorbelToolTest, StandardOutputWhoseReaderHasGoneStopsNoCut) {
    RunOptions options;
    options.stdoutReaderGone = true;
    const RunResult result = runProgram(
        quorbelPath(), {inputs.put("disk.d88", standardDisk().build())}, work.path(), options);
    EXPECT_EQ(result.status, 1);
    // Windows' C library calls a broken pipe EINVAL: it is named as EPIPE.
    EXPECT_EQ(result.err,
              "quorbel: cannot write standard output: " + std::string(std::strerror(EPIPE)) + "\n");
    const auto out = files();
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(sameBytes(out.at("OP"), expectedOp()));
    EXPECT_TRUE(sameBytes(out.at("CB"), expectedCb()));
    EXPECT_TRUE(sameBytes(out.at("ED"), expectedEd()));
}

// The D88 file is often the only copy of a disk: a row whose output name is
// that file, by its own name or through a link, is never written, and the
// other rows are cut from the unchanged file.
TEST_F(QuorbelToolTest, NeverWritesOverTheD88File) {
    const Bytes disk = standardDisk().build();
    const std::map<std::string, const Bytes*> wanted = {
        {"OP", &expectedOp()}, {"CB", &expectedCb()}, {"ED", &expectedEd()}};
    for (const std::string link : {"the file itself", "a symbolic link", "a hard link"}) {
        for (const auto& [name, bytes] : wanted) {
            SCOPED_TRACE(name + " is " + link);
            TempDir dir;
            TempDir elsewhere;
            std::string d88 = name;  // relative, in the directory of the cut
            if (link == "the file itself") {
                dir.put(name, disk);
            } else {
                d88 = elsewhere.put("disk.d88", disk);
                const int made = link == "a symbolic link"
                                     ? ::symlink(d88.c_str(), dir.file(name).c_str())
                                     : ::link(d88.c_str(), dir.file(name).c_str());
                ASSERT_EQ(made, 0) << std::strerror(errno);
            }
            const RunResult result = runProgram(quorbelPath(), {d88}, dir.path());
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err,
                      "quorbel: cannot write " + name + ": it is the D88 file being read\n");
            // The lines come in the table's order: OP, CB, ED.
            std::string ordered;
            for (const char* row : {"OP", "CB", "ED"}) {
                if (row != name) ordered += std::string("cutting ... ") + row + "\n";
            }
            EXPECT_EQ(result.out, ordered);
            EXPECT_TRUE(
                sameBytes(readFile(link == "the file itself" ? dir.file(name) : d88), disk));
            for (const auto& [other, expected] : wanted) {
                if (other == name) continue;
                EXPECT_TRUE(sameBytes(readFile(dir.file(other)), *expected)) << other;
            }
        }
    }
}

// True once a thread of process `pid` sleeps in a write to a pipe, as the
// kernel names the place where it waits (pipe_write, anon_pipe_write);
// false when `limit` passes first. Where the kernel does not name it, a
// process that has slept for 200 ms on end is taken as blocked.
bool blockedInPipeWrite(pid_t pid, std::chrono::milliseconds limit) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto sleepingSince = std::chrono::steady_clock::time_point::max();
    while (std::chrono::steady_clock::now() < deadline) {
        bool named = false;
        bool sleeping = true;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            const Bytes wchan = readFile((task.path() / "wchan").string());
            const std::string where(wchan.begin(), wchan.end());
            if (where.find("pipe_write") != std::string::npos) return true;
            named = named || (!where.empty() && where != "0");
            const Bytes stat = readFile((task.path() / "stat").string());
            const std::string fields(stat.begin(), stat.end());
            const std::size_t state = fields.rfind(')');
            sleeping = sleeping && state != std::string::npos && state + 2 < fields.size() &&
                       fields[state + 2] == 'S';
        }
        const auto now = std::chrono::steady_clock::now();
        if (error || named || !sleeping) {
            sleepingSince = std::chrono::steady_clock::time_point::max();
        } else if (sleepingSince == std::chrono::steady_clock::time_point::max()) {
            sleepingSince = now;
        } else if (now - sleepingSince > std::chrono::milliseconds(200)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Text as the tools write it, with Windows' CR LF line ends made LF.
std::string withLineFeeds(std::string text) {
    if (!crlfTextStreams()) return text;
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The name OP is checked before its progress line, and opened after it. With
// standard output a full pipe, the line waits, and meanwhile OP becomes the
// D88 file: a symbolic link to it where there was no file, or a hard link to
// it put in the place of an old OP. The file that the open reaches is
// compared with the D88 file, so the disk keeps every byte; the refusal is
// reported after the line, and CB and ED are still cut.
TEST_F(QuorbelToolTest, NameMadeTheD88FileWhileItsLineWaitsIsNeverWritten) {
    const Bytes disk = standardDisk().build();
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "an old OP replaced by a hard link" : "a symbolic link made as OP");
        TempDir dir;
        TempDir elsewhere;
        const std::string d88 = elsewhere.put("disk.d88", disk);
        if (hardLink) dir.put("OP", {'o', 'l', 'd'});

        // The pipe is filled to the brim before the program starts.
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ASSERT_EQ(::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK), 0);
        std::string filler;
        const std::string block(4096, 'f');
        for (ssize_t n; (n = ::write(pipeFds[1], block.data(), block.size())) > 0;) {
            filler.append(block, 0, static_cast<std::size_t>(n));
        }
        ASSERT_EQ(errno, EAGAIN);
        ASSERT_EQ(::fcntl(pipeFds[1], F_SETFL, 0), 0);  // the program's writes wait

        bool blocked = false;
        std::string drained;
        std::atomic<bool> exited{false};
        std::thread drainer;
        RunOptions options;
        options.stdoutFd = pipeFds[1];
        options.timeout = std::chrono::seconds(60);
        options.whileRunning = [&](pid_t pid) {
            ::close(pipeFds[1]);  // the program holds the only writing end
            blocked = blockedInPipeWrite(pid, std::chrono::seconds(30));
            if (hardLink) {
                const std::string swap = dir.file("OP.new");
                EXPECT_EQ(::link(d88.c_str(), swap.c_str()), 0) << std::strerror(errno);
                EXPECT_EQ(::rename(swap.c_str(), dir.file("OP").c_str()), 0);
            } else {
                EXPECT_EQ(::symlink(d88.c_str(), dir.file("OP").c_str()), 0);
            }
            // Read until the end of the pipe, or until the program is gone
            // and the pipe is empty (a process it started may hold the pipe).
            drainer = std::thread([&] {
                char buffer[65536];
                for (;;) {
                    pollfd ready = {pipeFds[0], POLLIN, 0};
                    if (::poll(&ready, 1, 50) == 0) {
                        if (exited) return;
                        continue;
                    }
                    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
                    if (n <= 0) return;
                    drained.append(buffer, static_cast<std::size_t>(n));
                }
            });
        };
        const RunResult result = runProgram(quorbelPath(), {d88}, dir.path(), options);
        exited = true;
        if (drainer.joinable()) drainer.join();
        ::close(pipeFds[0]);

        ASSERT_TRUE(blocked) << "the program never waited on its progress line";
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "quorbel: cannot write OP: it is the D88 file being read\n");
        // The line of OP went out before its file was opened.
        EXPECT_EQ(withLineFeeds(drained), filler + kAllThree);
        EXPECT_TRUE(sameBytes(readFile(d88), disk));
        EXPECT_TRUE(sameBytes(readFile(dir.file("CB")), expectedCb()));
        EXPECT_TRUE(sameBytes(readFile(dir.file("ED")), expectedEd()));
    }
}

// An output that is no file on a disk: a named pipe, read by a program or
// not, or a socket, is refused at once, without waiting for a reader and
// without a byte written to it; the other files are still cut. A character
// device takes its bytes as a file does.
TEST_F(QuorbelToolTest, OutputThatIsAPipeOrASocketIsRefusedAtOnce) {
    const std::string disk = inputs.put("disk.d88", standardDisk().build());
    const std::string refused = "quorbel: cannot create OP: not a regular file\n";
    struct Case {
        const char* what;
        const char* output;
        std::string message;
    } cases[] = {
        {"a named pipe without a reader", "OP", refused},
        {"a named pipe with a reader", "OP", refused},
        {"a socket", "OP", refused},
        {"a link to /dev/null", "CB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (crlfTextStreams() && what != "a link to /dev/null") continue;  // POSIX kinds of file
        TempDir dir;
        const std::string output = dir.file(c.output);
        int reader = -1;
        int socket = -1;
        if (what.rfind("a named pipe", 0) == 0) {
            ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
            if (what == "a named pipe with a reader") {
                reader = ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0) << std::strerror(errno);
            }
        } else if (what == "a socket") {
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(socket, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(output.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, output.c_str(), output.size() + 1);
            ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
        } else {
            ASSERT_EQ(::symlink("/dev/null", output.c_str()), 0);
        }
        RunOptions options;
        options.timeout = std::chrono::seconds(20);
        const RunResult result = runProgram(quorbelPath(), {disk}, dir.path(), options);
        EXPECT_FALSE(result.timedOut) << "the program waited on its output";
        EXPECT_EQ(result.status, c.message.empty() ? 0 : 1);
        EXPECT_EQ(result.out, kAllThree);
        EXPECT_EQ(result.err, c.message);
        if (reader >= 0) {
            char byte;
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "bytes were written to the pipe";
            ::close(reader);
        }
        if (socket >= 0) ::close(socket);
        for (const auto& [name, expected] :
             {std::pair{"OP", &expectedOp()}, {"CB", &expectedCb()}, {"ED", &expectedEd()}}) {
            if (std::string(name) != c.output) {
                EXPECT_TRUE(sameBytes(readFile(dir.file(name)), *expected)) << name;
            }
        }
    }
}

// Writes to the output files that a signal interrupts (EINTR), and writes
// that take only part of their bytes, are made again until every byte is out.
TEST_F(QuorbelToolTest, InterruptedAndShortOutputWritesAreMadeAgain) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    RunOptions options;
    options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_OUTPUT_EINTR", "1"}};
    const RunResult result = runProgram(
        quorbelPath(), {inputs.put("disk.d88", standardDisk().build())}, work.path(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kAllThree);
    const auto out = files();
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(sameBytes(out.at("OP"), expectedOp()));
    EXPECT_TRUE(sameBytes(out.at("CB"), expectedCb()));
    EXPECT_TRUE(sameBytes(out.at("ED"), expectedEd()));
}

// The tool's own code allocates nothing: every allocation of a whole cut is
// made by the C library (for standard output) or the dynamic loader.
TEST_F(QuorbelToolTest, OnlyTheCLibraryAllocates) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    RunOptions options;
    const std::string log = inputs.file("allocations.log");
    options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_ALLOC_LOG", log}};
    const RunResult result = runProgram(
        quorbelPath(), {inputs.put("disk.d88", standardDisk().build())}, work.path(), options);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.out, kAllThree);
    const Bytes text = readFile(log);
    const std::string lines(text.begin(), text.end());
    // The files are read and written through descriptors: the C library
    // allocates standard output's buffer, and that is all it must.
    EXPECT_GE(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    for (const std::string& line : allocationsOutsideTheCLibrary(log))
        ADD_FAILURE() << "allocated outside the C library: " << line;
}

}  // namespace
