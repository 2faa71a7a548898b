// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Both tools under system calls that fail: each call with which they read
// the D88 file (pread), ask for its length (lseek) or ask what it is
// (fstat) fails in turn with EIO. Each fault is reported, with a message
// and exit status 1, or it leaves everything exactly as a run without it
// does: the output, the messages, the status and the files quorbel writes.
// No fault changes a fact silently.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "D88ListSupport.h"
#include "TestSupport.h"

namespace {

// What a run leaves: its status, its two streams and the files in its directory.
struct Outcome {
    RunResult result;
    std::map<std::string, Bytes> files;
};

Outcome run(const std::string& program, const std::vector<std::string>& args,
            const RunOptions& options) {
    TempDir dir;
    Outcome outcome;
    outcome.result = runProgram(program, args, dir.path(), options);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        outcome.files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return outcome;
}

bool same(const Outcome& a, const Outcome& b) {
    return a.result.status == b.result.status && a.result.out == b.result.out &&
           a.result.err == b.result.err && a.files == b.files;
}

// The calls that the preload library breaks, in the order of its log.
constexpr const char* kCalls[] = {"pread", "lseek", "fstat"};
constexpr const char* kFaultVariables[] = {"QUORBEL_FAIL_PREAD", "QUORBEL_FAIL_LSEEK",
                                           "QUORBEL_FAIL_FSTAT"};

// How many of each the program makes in a run without faults; all -1 when
// they cannot be counted.
std::vector<long> callCounts(const std::string& program, const std::vector<std::string>& args) {
    TempDir logDir;
    RunOptions options;
    options.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_CALL_LOG", logDir.file("log")}};
    std::vector<long> counts(3, -1);
    if (run(program, args, options).result.status < 0) return counts;
    std::FILE* log = std::fopen(logDir.file("log").c_str(), "r");
    if (log == nullptr) return counts;
    if (std::fscanf(log, "%ld %ld %ld", &counts[0], &counts[1], &counts[2]) != 3) {
        counts.assign(3, -1);
    }
    std::fclose(log);
    return counts;
}

// True when every line of `err` is one of the tool's failure messages about
// the D88 file at `disk`, or, for quorbel, about an output file whose own
// fstat failed (it is then never written).
bool reportsTheFile(const std::string& err, const std::string& program, const std::string& disk) {
    // quorbel's open failure is a fixed Shift-JIS text, with no name in it.
    static const std::string openFailure =
        "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5"
        "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
    const bool isQuorbel = program == quorbelPath();
    if (err.empty()) return false;
    if (isQuorbel && err == openFailure) return true;
    const std::string tool = isQuorbel ? "quorbel: " : "d88list: ";
    const std::string reason = std::string(": ") + std::strerror(EIO);
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        if (end == std::string::npos) return false;
        const std::string line = err.substr(start, end - start);
        bool known = false;
        for (const char* what : {"cannot open ", "cannot read ", "cannot tell the size of "}) {
            known = known || line == tool + what + disk + reason;
        }
        for (const char* output : {"OP", "CB", "ED"}) {
            known = known || (isQuorbel && line == tool + "cannot create " + output + reason);
        }
        if (!known) return false;
        start = end + 1;
    }
    return true;
}

TEST(InjectedFaultsToolTest, EachFaultIsReportedOrChangesNothing) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir inputs;
    const struct {
        const char* what;
        Bytes disk;
    } disks[] = {
        {"the standard disk", standardDisk().build()},
        {"a chain of two images, the first short of a sector",
         concat({standardDisk(30, 5, {{24, 0, 3}}).build(), standardDisk(2).build()})},
        {"tracks that span two windows", standardDisk(4, 16).build()},
    };
    for (const auto& d : disks) {
        SCOPED_TRACE(d.what);
        const std::string disk = inputs.put("disk.d88", d.disk);
        const struct {
            std::string program;
            std::vector<std::string> args;
        } runs[] = {
            {d88listPath(), {disk}},
            {d88listPath(), {"--json", disk}},
            {d88listPath(), {"--map", disk}},
            {quorbelPath(), {disk}},
        };
        for (const auto& r : runs) {
            SCOPED_TRACE(r.args.front());
            const Outcome good = run(r.program, r.args, {});
            ASSERT_EQ(good.result.status, 0) << good.result.err;
            const std::vector<long> counts = callCounts(r.program, r.args);
            // Every kind is made, or the sweep would prove nothing of it.
            ASSERT_GE(counts[0], 1);
            ASSERT_EQ(counts[1], 1);  // the length is asked for once
            ASSERT_GE(counts[2], 1);
            int reported = 0;
            for (int kind = 0; kind < 3; ++kind) {
                for (long call = 1; call <= counts[static_cast<std::size_t>(kind)]; ++call) {
                    SCOPED_TRACE(std::string(kCalls[kind]) + " " + std::to_string(call));
                    RunOptions options;
                    options.env = {{"LD_PRELOAD", preloadShim()},
                                   {kFaultVariables[kind], std::to_string(call)}};
                    const Outcome faulty = run(r.program, r.args, options);
                    if (same(faulty, good)) continue;
                    ++reported;
                    EXPECT_EQ(faulty.result.status, 1);
                    EXPECT_TRUE(reportsTheFile(faulty.result.err, r.program, disk))
                        << faulty.result.err;
                }
            }
            EXPECT_GT(reported, 0);
        }
    }
}

// The one question for the length that fails: d88list lists the file as
// one of unknown size, with the reason, and reports it. Each read is judged
// by its own result, so every other fact is the fault-free run's but that
// the image lies all in the file, which takes the size. quorbel's cuts need
// no size: it writes what it writes without the fault.
TEST(InjectedFaultsToolTest, UnknownSizeIsSaidWithItsReason) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir inputs;
    const Bytes bytes = standardDisk(30, 5, {{24, 0, 3}}).build();
    const std::string disk = inputs.put("disk.d88", bytes);
    RunOptions noLength;
    noLength.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_FAIL_LSEEK", "1"}};
    const std::string reason = std::strerror(EIO);
    const std::string message = "d88list: cannot tell the size of " + disk + ": " + reason;

    const Outcome text = run(d88listPath(), {disk}, noLength);
    EXPECT_EQ(text.result.status, 1);
    EXPECT_EQ(text.result.err, message + "\n");
    std::string expected = run(d88listPath(), {disk}, {}).result.out;
    for (const auto& [was, is] :
         {std::pair<std::string, std::string>{"\", " + std::to_string(bytes.size()) + " bytes\n",
                                              "\", size unknown (" + reason + ")\n"},
          {", all in the file\n", "\n"}}) {
        const std::size_t at = expected.find(was);
        ASSERT_NE(at, std::string::npos) << was;
        expected.replace(at, was.size(), is);
    }
    EXPECT_EQ(text.result.out, expected);

    const Outcome json = run(d88listPath(), {"--json", disk}, noLength);
    EXPECT_EQ(json.result.status, 1);
    const Json document = parseJson(json.result.out);
    ASSERT_TRUE(document.is_object()) << json.result.out;
    EXPECT_TRUE(document["fileSize"].is_null());
    EXPECT_TRUE(document["images"][0]["bytesInFile"].is_null());
    EXPECT_EQ(document["errors"], Json::array({message}));

    const Outcome cut = run(quorbelPath(), {disk}, noLength);
    EXPECT_TRUE(same(cut, run(quorbelPath(), {disk}, {})));
    EXPECT_EQ(cut.files.size(), 3u);
}

}  // namespace
