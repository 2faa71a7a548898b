// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Helpers shared by the tests: scratch directories, byte comparison with a hex
// dump at the first difference, and running a built program as a user would.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "D88ImageBuilder.h"

// A fresh directory under the system's temporary directory, removed with all
// it holds when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `bytes` to `name` inside the directory and returns its path.
    std::string put(const std::string& name, const Bytes& bytes) const;

  private:
    std::string path_;
};

// Writes each part's bytes at its offset into a new file at `path`, which
// ends with the last part. The gaps are holes: a file past 2 GiB costs no
// disk space. False on any failure.
bool writeSparseFile(const std::string& path,
                     const std::vector<std::pair<std::int64_t, Bytes>>& parts);

// Success when the two are equal; otherwise the first differing offset and a
// hex dump of both around it.
::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected);

struct RunResult {
    int status = -1;        // exit status, or -1 when the program did not exit normally
    bool timedOut = false;  // it was still running at RunOptions::timeout, and was killed
    std::string out;
    std::string err;
};

struct RunOptions {
    // Standard input: a pipe that holds these bytes (at most 64 KiB, what a
    // pipe takes without a reader), or /dev/null when null.
    const Bytes* input = nullptr;
    // Added to the program's environment.
    std::vector<std::pair<std::string, std::string>> env;
    // Standard output goes to this file (/dev/full, say) instead of being
    // collected, when not empty.
    std::string stdoutPath;
    // Standard output is a pipe whose reader has gone before the program
    // starts (a pager that quit, `| head` that has read enough), so that
    // every write to it fails with EPIPE or ends the program by SIGPIPE.
    bool stdoutReaderGone = false;
    // Standard output is a descriptor that takes no writes (an epoll
    // instance), so that every write to it fails with EINVAL, a reason that
    // is no broken pipe, on Windows (under wine) too.
    bool stdoutRefusesWrites = false;
    // Standard error goes to the same stream as standard output (2>&1), so
    // that `out` shows the order of both.
    bool stderrToStdout = false;
    // The program starts with standard input closed, so that the first file
    // it opens gets descriptor 0.
    bool closeStdin = false;
    // Standard output goes to this descriptor of the caller's (a pipe that
    // the test has filled, say) instead of being collected, when not -1.
    // The caller keeps it, and closes it when it wants the program alone
    // to hold it.
    int stdoutFd = -1;
    // Called with the program's process ID once it has started, before it
    // is waited for: the test acts on the program while it runs.
    std::function<void(pid_t)> whileRunning;
    // The program is killed when it is still running this long after the
    // start (a regression that would hang fails instead); 0: no limit.
    std::chrono::milliseconds timeout{0};
};

// Runs `program` with `args` in directory `dir` and collects its exit status
// and both output streams. When QUORBEL_TEST_LAUNCHER is set (for example to
// a valgrind command line), its words are put in front of the program.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options = {});

// The programs under test: the built ones, or those that QUORBEL_TEST_QUORBEL,
// QUORBEL_TEST_D88LIST and QUORBEL_TEST_D88SPLIT name (a Windows build run
// under wine, say).
std::string quorbelPath();
std::string d88listPath();
std::string d88splitPath();

// True when the programs write their text streams with CR LF line ends
// (QUORBEL_TEST_CRLF is set, as for Windows). runProgram then turns each CR LF
// of both streams back into LF, and marks a bare LF as "<bare LF>", so that
// the tests allow that conversion and nothing else.
bool crlfTextStreams();

// The launcher words from QUORBEL_TEST_LAUNCHER; empty when it is not set.
std::vector<std::string> testLauncher();

// The path of the preload library that watches allocations and breaks
// fclose and pread on request, or empty when the tests cannot use it
// (sanitizer and launcher runs bring allocators of their own).
std::string preloadShim();

// The allocations that the preload library logged in `log` and that neither
// the C library nor the dynamic loader made: their log lines, each ending
// with the caller's object and its offset there in hex.
std::vector<std::string> allocationsOutsideTheCLibrary(const std::string& log);

// The functions of `program` by address, from nm, to name the caller of an
// allocation; empty when nm gives none.
std::map<unsigned long, std::string> functionsOf(const std::string& program);

// The function among `functions` that holds the caller of the allocation
// logged in `line`, or "" when the caller comes before all of them.
std::string allocatingFunction(const std::map<unsigned long, std::string>& functions,
                               const std::string& line);

// Options that preload the library into the program and make its pread
// number `call` (counted from 1) fail with EIO; with `shortFirst`, that call
// delivers half of what it was asked for and the next one fails.
RunOptions preadFault(long call, bool shortFirst);
// Options that preload the library and cut the file that the program's pread
// number `call` reads to `length` bytes just before that read.
RunOptions shrinkBeforePread(long call, long length);

// The number of preads that a run of `program` with `args` in `dir` makes,
// counted by the preload library; -1 when it cannot be counted.
long preadCount(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir);
