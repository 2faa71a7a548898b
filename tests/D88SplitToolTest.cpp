// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The d88split program as a user runs it: the parts it writes, byte for byte
// and by the hashes d88list gives; what quorbel then cuts from them; what it
// leaves out and says; the files it refuses to write over; and its messages
// when the D88 file fails to deliver its bytes.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "D88ListSupport.h"
#include "TestSupport.h"

namespace {

const std::string kUsage =
    "Usage: d88split [--force] d88file [directory]\nTry 'd88split --help'.\n";

RunResult d88split(const std::vector<std::string>& args, const std::string& dir,
                   const RunOptions& options = {}) {
    return runProgram(d88splitPath(), args, dir, options);
}

// A part's path as d88split joins it: with the system's separator.
std::string joined(const std::string& directory, const std::string& name) {
    return directory + (crlfTextStreams() ? "\\" : "/") + name;
}

// The line d88split writes for a part it wrote.
std::string wroteLine(std::size_t index, std::size_t offset, const std::string& part,
                      std::size_t size) {
    return "image " + std::to_string(index) + " at offset " + std::to_string(offset) + ": wrote " +
           part + ", " + std::to_string(size) + " bytes; its cuts: quorbel " + part + "\n";
}

// Every regular file of `dir` with its bytes.
std::map<std::string, Bytes> filesIn(const std::string& dir) {
    std::map<std::string, Bytes> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            all[entry.path().filename().string()] = readFile(entry.path().string());
        }
    }
    return all;
}

// Every name in `dir`, links and all.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What quorbel writes from `disk`, run in a fresh directory: its output and
// its files.
struct Cut {
    RunResult run;
    std::map<std::string, Bytes> files;
};
Cut quorbelCut(const std::string& disk) {
    TempDir dir;
    Cut cut;
    cut.run = runProgram(quorbelPath(), {disk}, dir.path());
    cut.files = filesIn(dir.path());
    return cut;
}

// Three disks that quorbel cuts three ways: whole, OP ending early, no CB.
std::vector<Bytes> threeDisks() {
    return {standardDisk().name("DISK A").build(),
            standardDisk(40, 5, {{24, 0, 2}}).name("DISK B").build(),
            standardDisk(40, 5, {{4, 0, 4}}).name("DISK C").build()};
}

class D88SplitToolTest : public ::testing::Test {
  protected:
    RunResult split(const std::vector<std::string>& args, const RunOptions& options = {}) {
        return d88split(args, work.path(), options);
    }

    TempDir work;    // where d88split runs and writes its parts
    TempDir inputs;  // D88 files live apart, so that filesIn(work) sees only parts
};

// Each image becomes its own D88 file: its bytes are the image's, so its
// SHA-1 is the one d88list gives the image, and quorbel cuts from it what
// it cuts from the image alone.
TEST_F(D88SplitToolTest, EachImageOfAChainBecomesAPartWithItsListedHash) {
    const std::vector<Bytes> disks = threeDisks();
    const std::string input = inputs.put("disk.d88", concat(disks));
    const RunResult result = split({input});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string expected;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        expected += wroteLine(k, offset, "disk." + std::to_string(k) + ".d88", disks[k].size());
        offset += disks[k].size();
    }
    EXPECT_EQ(result.out, expected);

    const RunResult listed = d88list({"--json", input}, inputs.path());
    ASSERT_EQ(listed.status, 0) << listed.err;
    const Json listing = parseJson(listed.out);
    ASSERT_EQ(listing["images"].size(), 3u);
    const auto parts = filesIn(work.path());
    EXPECT_EQ(parts.size(), 3u);
    std::set<std::map<std::string, Bytes>> cuts;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("image " + std::to_string(k));
        const std::string name = "disk." + std::to_string(k) + ".d88";
        ASSERT_EQ(parts.count(name), 1u);
        const Bytes& part = parts.at(name);
        EXPECT_TRUE(sameBytes(part, disks[k]));
        EXPECT_EQ(sha1Hex(part), listing["images"][k]["sha1"].get<std::string>());
        // quorbel STEM.N.EXT, as the line says, against a direct cut of the image.
        const Cut fromPart = quorbelCut(work.file(name));
        const Cut direct = quorbelCut(inputs.put("image.d88", disks[k]));
        EXPECT_EQ(fromPart.run.status, 0) << fromPart.run.err;
        EXPECT_EQ(fromPart.run.out, direct.run.out);
        EXPECT_FALSE(fromPart.files.empty());
        EXPECT_EQ(fromPart.files, direct.files);
        cuts.insert(fromPart.files);
    }
    EXPECT_EQ(cuts.size(), 3u) << "the three images should cut three ways";
}

// A part's name is the input's name with the image's number before its
// extension, in the directory given, which is made where missing.
TEST_F(D88SplitToolTest, PartsAreNamedAfterTheInputInTheDirectoryGiven) {
    const Bytes disk = standardDisk(2).build();
    struct Case {
        const char* input;
        const char* part;
    } cases[] = {
        {"disk.d88", "disk.0.d88"},
        {"GAME.D77", "GAME.0.D77"},
        {"two.dots.88d", "two.dots.0.88d"},
        {"ゲーム ディスク.d88", "ゲーム ディスク.0.d88"},
        // Without an extension, the name is kept whole and gets d88.
        {"game", "game.0.d88"},
        {".d88", ".d88.0.d88"},
        {"disk.", "disk..0.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Windows takes no name that ends in a dot.
        if (crlfTextStreams() && std::string(c.input).back() == '.') continue;
        TempDir dir;
        const std::string input = inputs.put(c.input, disk);
        const RunResult result = d88split({input, "out"}, dir.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, wroteLine(0, 0, joined("out", c.part), disk.size()));
        const auto parts = filesIn(dir.file("out"));
        EXPECT_EQ(parts.size(), 1u);
        EXPECT_TRUE(sameBytes(parts.at(c.part), disk));
    }
}

// The directory is made where it is missing, and used where it is there;
// a name that is no directory, or one whose parent is missing, writes
// nothing.
TEST_F(D88SplitToolTest, TheDirectoryIsMadeOrRefused) {
    const Bytes disk = standardDisk(2).build();
    const std::string input = inputs.put("disk.d88", disk);
    ASSERT_TRUE(std::filesystem::create_directory(work.file("there")));
    for (const std::string directory : {"there", "made", "slash/"}) {
        SCOPED_TRACE(directory);
        // A directory named with its separator at the end gets no other.
        const std::string part =
            directory.back() == '/' ? directory + "disk.0.d88" : joined(directory, "disk.0.d88");
        const RunResult result = split({input, directory});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, wroteLine(0, 0, part, disk.size()));
        EXPECT_EQ(namesIn(work.file(directory)), std::set<std::string>{"disk.0.d88"});
        EXPECT_TRUE(sameBytes(readFile(work.file(directory) + "/disk.0.d88"), disk));
    }
    work.put("file", {'f'});
    for (const auto& [directory, error] : {std::pair{"file", ENOTDIR}, {"missing/out", ENOENT}}) {
        SCOPED_TRACE(directory);
        const RunResult result = split({input, directory});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "d88split: cannot make directory " + std::string(directory) + ": " +
                                  std::strerror(error) + "\n");
    }
    EXPECT_EQ(readFile(work.file("file")), Bytes{'f'});
    EXPECT_FALSE(std::filesystem::exists(work.file("missing")));
}

// A part's name that exists is never written over: the others are written,
// and the exit status is 1. A symbolic link is refused as it stands, never
// followed, even where it leads nowhere.
TEST_F(D88SplitToolTest, ExistingFilesAreRefusedAndTheOthersWritten) {
    const std::vector<Bytes> disks = threeDisks();
    const std::string input = inputs.put("disk.d88", concat(disks));
    const Bytes old = {'o', 'l', 'd'};
    work.put("disk.1.d88", old);
    ASSERT_EQ(::symlink("nowhere", work.file("disk.2.d88").c_str()), 0);
    const RunResult result = split({input});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "d88split: cannot create disk.1.d88: it exists (--force writes over it)\n"
              "d88split: cannot create disk.2.d88: it exists (--force writes over it)\n");
    EXPECT_EQ(result.out, wroteLine(0, 0, "disk.0.d88", disks[0].size()));
    EXPECT_TRUE(sameBytes(readFile(work.file("disk.0.d88")), disks[0]));
    EXPECT_EQ(readFile(work.file("disk.1.d88")), old);
    EXPECT_FALSE(std::filesystem::exists(work.file("nowhere")));
}

// --force writes over a longer file and a shorter one alike.
TEST_F(D88SplitToolTest, ForceWritesOverExistingFiles) {
    const std::vector<Bytes> disks = threeDisks();
    const std::string input = inputs.put("disk.d88", concat(disks));
    work.put("disk.0.d88", Bytes(disks[0].size() + 5000, 'x'));
    work.put("disk.2.d88", {'o', 'l', 'd'});
    const RunResult result = split({"--force", input});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto parts = filesIn(work.path());
    EXPECT_EQ(parts.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameBytes(parts.at("disk." + std::to_string(k) + ".d88"), disks[k])) << k;
    }
}

// The D88 file is often the only copy of the disks: a part's name that is
// that file, through a hard or a symbolic link, is never written, with
// --force or without; the other parts are written from the unchanged file.
TEST_F(D88SplitToolTest, NeverWritesOverTheD88File) {
    const std::vector<Bytes> disks = threeDisks();
    const Bytes whole = concat(disks);
    for (const bool hard : {true, false}) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(hard ? "a hard link" : "a symbolic link") +
                         (force ? ", --force" : ""));
            TempDir dir;
            dir.put("disk.d88", whole);
            const int made =
                hard ? ::link(dir.file("disk.d88").c_str(), dir.file("disk.0.d88").c_str())
                     : ::symlink("disk.d88", dir.file("disk.0.d88").c_str());
            ASSERT_EQ(made, 0) << std::strerror(errno);
            std::vector<std::string> args = {"disk.d88", dir.path()};
            if (force) args.insert(args.begin(), "--force");
            const RunResult result = d88split(args, dir.path());
            EXPECT_EQ(result.status, 1);
            const std::string part0 = joined(dir.path(), "disk.0.d88");
            EXPECT_EQ(result.err,
                      "d88split: cannot write " + part0 + ": it is the D88 file being read\n");
            EXPECT_EQ(result.out, wroteLine(1, disks[0].size(), joined(dir.path(), "disk.1.d88"),
                                            disks[1].size()) +
                                      wroteLine(2, disks[0].size() + disks[1].size(),
                                                joined(dir.path(), "disk.2.d88"), disks[2].size()));
            EXPECT_TRUE(sameBytes(readFile(dir.file("disk.d88")), whole));
            EXPECT_TRUE(sameBytes(readFile(dir.file("disk.1.d88")), disks[1]));
            EXPECT_TRUE(sameBytes(readFile(dir.file("disk.2.d88")), disks[2]));
        }
    }
}

// A named pipe, read by a program or not, or a socket in a part's place is
// refused at once: as a name that exists, and with --force as no regular
// file, without a byte written to it.
TEST_F(D88SplitToolTest, PipesAndSocketsAreRefusedAtOnce) {
    if (crlfTextStreams()) GTEST_SKIP() << "no named pipe or socket for a Windows build";
    const std::string input = inputs.put("disk.d88", standardDisk(2).build());
    for (const std::string what : {"a named pipe", "a named pipe with a reader", "a socket"}) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(what + (force ? ", --force" : ""));
            TempDir dir;
            const std::string part = dir.file("disk.0.d88");
            int reader = -1, socket = -1;
            if (what == "a socket") {
                socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                ASSERT_GE(socket, 0);
                sockaddr_un address = {};
                address.sun_family = AF_UNIX;
                ASSERT_LT(part.size(), sizeof address.sun_path);
                std::memcpy(address.sun_path, part.c_str(), part.size() + 1);
                ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            } else {
                ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
                if (what == "a named pipe with a reader") {
                    reader = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    ASSERT_GE(reader, 0);
                }
            }
            RunOptions options;
            options.timeout = std::chrono::seconds(20);
            std::vector<std::string> args = {input};
            if (force) args.insert(args.begin(), "--force");
            const RunResult result = d88split(args, dir.path(), options);
            EXPECT_FALSE(result.timedOut) << "d88split waited on its part";
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, force ? "d88split: cannot create disk.0.d88: not a regular file\n"
                                        : "d88split: cannot create disk.0.d88: it exists (--force "
                                          "writes over it)\n");
            if (reader >= 0) {
                char byte;
                EXPECT_EQ(::read(reader, &byte, 1), 0) << "bytes were written to the pipe";
                ::close(reader);
            }
            if (socket >= 0) ::close(socket);
        }
    }
}

// The line of a file of `size` bytes, too few for a header.
std::string noImage(const std::string& size) {
    return "no disk image: the file's " + size +
           " bytes are fewer than a disk header's 688: nothing written\n";
}

// What is not written is said: an image that starts where an earlier one
// does, an image whose header is all zero bytes, and bytes after the last
// image. A header of zero bytes but one is a disk's, and is written.
TEST_F(D88SplitToolTest, WhatIsNotWrittenIsSaid) {
    const Bytes small = standardDisk(2).build();
    const std::string n = std::to_string(small.size());
    Bytes nearlyZero(688, 0);
    nearlyZero[17] = 1;
    // An image whose negative disk size leads back to the start: the images
    // after it repeat image 0 and image 1 in turn.
    const Bytes back =
        D88ImageBuilder()
            .name("BACK")
            .diskSize(static_cast<std::uint32_t>(-static_cast<std::int64_t>(small.size())))
            .build();
    std::string alternating =
        wroteLine(0, 0, "disk.0.d88", small.size()) + wroteLine(1, small.size(), "disk.1.d88", 688);
    for (int k = 2; k < 64; ++k) {
        alternating += "image " + std::to_string(k) + " at offset " + (k % 2 == 0 ? "0" : n) +
                       ": not written: it starts where image " + std::to_string(k % 2) + " does\n";
    }
    std::vector<Bytes> sixtyFour(64, D88ImageBuilder().name("ONE").build());
    sixtyFour.push_back(Bytes(1000, 0x55));
    struct Case {
        const char* what;
        Bytes file;
        std::string out;
    } cases[] = {
        {"a header of disk size 0", D88ImageBuilder().name("LOOP").diskSize(0).build(),
         wroteLine(0, 0, "disk.0.d88", 688) +
             "images 1 to 63 at offset 0: not written: they start where image 0 does\n"},
        {"zero bytes after the chain", concat({small, Bytes(2000, 0)}),
         wroteLine(0, 0, "disk.0.d88", small.size()) + "image 1 at offset " + n +
             ": not written: its header is all zero bytes\n" + "images 2 to 63 at offset " + n +
             ": not written: they start where image 1 does\n" + "bytes " +
             std::to_string(small.size() + 688) + " to " + std::to_string(small.size() + 1999) +
             " after the last image: not written (1312 bytes)\n"},
        {"too few bytes for a header", concat({small, Bytes(100, 0xE5)}),
         wroteLine(0, 0, "disk.0.d88", small.size()) + "bytes " + n + " to " +
             std::to_string(small.size() + 99) +
             " after the last image: not written (100 bytes)\n"},
        {"a header that is not all zero", concat({small, nearlyZero}),
         wroteLine(0, 0, "disk.0.d88", small.size()) +
             wroteLine(1, small.size(), "disk.1.d88", 688) + "images 2 to 63 at offset " + n +
             ": not written: they start where image 1 does\n"},
        {"a chain that leads back", concat({small, back}), alternating},
        {"no image", Bytes(100, 0x20), noImage("100")},
        {"an empty file", {}, noImage("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const RunResult result = d88split({inputs.put("disk.d88", c.file)}, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
    // 64 images, then bytes after the 64th: the chain ends there.
    const Bytes file = concat(sixtyFour);
    const RunResult result = split({inputs.put("disk.d88", file)});
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> said = lines(result.out);
    ASSERT_EQ(said.size(), 65u);
    EXPECT_EQ(said[63] + "\n", wroteLine(63, 63 * 688, "disk.63.d88", 688));
    EXPECT_EQ(said[64], "bytes 44032 to 45031 after the last image: not written (1000 bytes)");
    EXPECT_EQ(filesIn(work.path()).size(), 64u);
}

// An image that the end of the file cuts short is written as far as the
// file holds it, with a warning.
TEST_F(D88SplitToolTest, ImageCutShortIsWrittenWithAWarning) {
    const Bytes first = standardDisk(2).build();
    const Bytes second = standardDisk(2).name("SECOND").build();
    Bytes file = concat({first, second});
    file.resize(file.size() - 1000);
    const RunResult result = split({inputs.put("disk.d88", file)});
    EXPECT_EQ(result.status, 0);
    const std::size_t held = second.size() - 1000;
    EXPECT_EQ(result.out, wroteLine(0, 0, "disk.0.d88", first.size()) +
                              wroteLine(1, first.size(), "disk.1.d88", held));
    EXPECT_EQ(result.err,
              "d88split: warning: image 1 is cut short by the end of the file: "
              "disk.1.d88 holds " +
                  std::to_string(held) + " of its " + std::to_string(second.size()) + " bytes\n");
    EXPECT_TRUE(sameBytes(readFile(work.file("disk.0.d88")), first));
    EXPECT_TRUE(
        sameBytes(readFile(work.file("disk.1.d88")),
                  Bytes(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(held))));
}

// A run of image 0 that takes bytes from beyond image 0's end cuts otherwise
// from its part, which ends there: d88split warns of it, and of no other.
TEST_F(D88SplitToolTest, RunOfImage0PastItsEndIsWarnedOf) {
    // Cylinder 29 side 0 holds ED's last two sectors only, and is stored
    // last; image 0 ends 600 bytes before the file does, inside (29, 0, 2).
    const std::vector<Chs> lastTwo = {{29, 0, 3}, {29, 0, 4}, {29, 0, 5}, {29, 1, 1},
                                      {29, 1, 2}, {29, 1, 3}, {29, 1, 4}, {29, 1, 5}};
    auto endingEarly = [](D88ImageBuilder disk, std::size_t before) {
        const std::size_t size = disk.build().size();
        return disk.diskSize(static_cast<std::uint32_t>(size - before)).build();
    };
    const D88ImageBuilder halved = standardDisk(30, 5, lastTwo, {{29, 0, 2}});
    const D88ImageBuilder walked =
        standardDisk(29).track(58, {sector(29, 0, 1, 3, 2), sector(29, 0, 9, 3, 2)});
    struct Case {
        const char* what;
        Bytes file;
        std::size_t record;  // the offset of the sector past the end; 0 for none
        bool differs;        // quorbel cuts ED otherwise from the part
    } cases[] = {
        {"a sector read in full", endingEarly(standardDisk(30, 5, lastTwo), 600), 0, true},
        {"the part of the sector that stopped the run", endingEarly(halved, 200), 0, true},
        // The lookup of (29, 0, 2) passes over data past the end and finds nothing
        // either way.
        {"a record passed over, not taken", endingEarly(walked, 600), 0, false},
        {"an image that ends where the file does", standardDisk(30).build(), 0, false},
    };
    cases[0].record = cases[0].file.size() - 1040;
    cases[1].record = cases[1].file.size() - 528;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = inputs.put("disk.d88", c.file);
        const RunResult result = d88split({input}, dir.path());
        EXPECT_EQ(result.status, 0) << result.err;
        std::string warning;
        if (c.differs) {
            const std::string run = "ED";
            warning = "d88split: warning: the " + run +
                      " run of image 0 reads past the image's end, at sector " + "29 0 2 3" +
                      " (track " + "58" + ", offset " + std::to_string(c.record) + "): quorbel " +
                      "disk.0.d88" + " cuts " + run + " otherwise than quorbel " + input + "\n";
        }
        EXPECT_EQ(result.err, warning);
        EXPECT_EQ(lines(result.out).at(0).rfind("image 0 at offset 0: wrote disk.0.d88, ", 0), 0u);
        // What the warning foretells: quorbel on the part and on the whole file.
        const Cut fromPart = quorbelCut(dir.file("disk.0.d88"));
        const Cut whole = quorbelCut(input);
        ASSERT_EQ(whole.files.size(), 3u);
        EXPECT_EQ(fromPart.files.at("OP"), whole.files.at("OP"));
        EXPECT_EQ(fromPart.files.at("CB"), whole.files.at("CB"));
        EXPECT_EQ(fromPart.files.at("ED") != whole.files.at("ED"), c.differs);
    }
}

// d88list --image N lists image N as the file that d88split writes of it:
// the same document as d88list gives of that file, and the cuts that quorbel
// then writes from it, bytes and all. Over a chain whose images cut four
// ways, the last of them cut short by the file's end.
TEST_F(D88SplitToolTest, ListingOfImageNForetellsQuorbelOnItsPart) {
    std::vector<Bytes> disks = threeDisks();
    disks.push_back(standardDisk(30).name("DISK D").build());
    Bytes whole = concat(disks);
    // Into cylinder 29: ED stops short.
    whole.resize(whole.size() - 9000);
    const std::string input = inputs.put("disk.d88", whole);
    ASSERT_EQ(split({input}).status, 0);
    std::set<std::string> verdicts;
    for (std::size_t k = 0; k < disks.size(); ++k) {
        SCOPED_TRACE("image " + std::to_string(k));
        const std::string part = work.file("disk." + std::to_string(k) + ".d88");
        const RunResult listed = d88list({"--json", "--image", std::to_string(k), input}, "/");
        ASSERT_EQ(listed.status, 0) << listed.err;
        Json document = parseJson(listed.out);
        EXPECT_EQ(document["ownImage"], k);
        expectQuorbelAgrees(part, document["cuts"]);
        const RunResult own = d88list({"--json", part}, "/");
        ASSERT_EQ(own.status, 0) << own.err;
        Json ownDocument = parseJson(own.out);
        EXPECT_TRUE(ownDocument["ownImage"].is_null());
        for (Json* each : {&document, &ownDocument}) {
            each->erase("file");
            each->erase("ownImage");
        }
        EXPECT_EQ(document, ownDocument);
        std::string verdict;
        for (const Json& cut : document["cuts"]) {
            verdict += cut["verdict"].get<std::string>() + " " + cut["sectorsRead"].dump() + " ";
        }
        verdicts.insert(verdict);

        const RunResult text = d88list({"--image", std::to_string(k), input}, "/");
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(joinedLines(text.out).at(2),
                  "image " + std::to_string(k) +
                      " of the file, as a file of its own as d88split writes it: the cuts are "
                      "those of quorbel disk." +
                      std::to_string(k) + ".d88");
    }
    EXPECT_EQ(verdicts.size(), disks.size())
        << "the images should cut four ways: " << testing::PrintToString(verdicts);

    // The listing of the whole file says which commands cut its images.
    const RunResult text = d88list({input}, "/");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(joinedLines(text.out).back(),
              "the cuts of each image: quorbel disk.0.d88 for image 0 to quorbel disk.3.d88 for "
              "image 3, after d88split; d88list --image N shows them");
}

// Where a run of image 0 reads past its end, --image 0 gives the cuts of its
// part and the listing without it those of the whole file, as quorbel
// writes each.
TEST_F(D88SplitToolTest, ListingOfImage0AsItsPartDiffersWhereARunReadsPastItsEnd) {
    const std::vector<Chs> lastTwo = {{29, 0, 3}, {29, 0, 4}, {29, 0, 5}, {29, 1, 1},
                                      {29, 1, 2}, {29, 1, 3}, {29, 1, 4}, {29, 1, 5}};
    D88ImageBuilder disk = standardDisk(30, 5, lastTwo);
    const std::size_t size = disk.build().size();
    const std::string input =
        inputs.put("disk.d88", disk.diskSize(static_cast<std::uint32_t>(size - 600)).build());
    ASSERT_EQ(split({input}).status, 0);
    const RunResult asPart = d88list({"--json", "--image", "0", input}, "/");
    const RunResult asWhole = d88list({"--json", input}, "/");
    ASSERT_EQ(asPart.status, 0) << asPart.err;
    ASSERT_EQ(asWhole.status, 0) << asWhole.err;
    const Json partCuts = parseJson(asPart.out)["cuts"];
    const Json wholeCuts = parseJson(asWhole.out)["cuts"];
    expectQuorbelAgrees(work.file("disk.0.d88"), partCuts);
    expectQuorbelAgrees(input, wholeCuts);
    EXPECT_EQ(partCuts[0], wholeCuts[0]);
    EXPECT_NE(partCuts[2]["sectorsRead"], wholeCuts[2]["sectorsRead"]);
}

// An image the file does not hold is said, with exit status 1; a number
// that is none is a usage error.
TEST_F(D88SplitToolTest, ListingOfAnImageTheFileDoesNotHold) {
    const std::string input = inputs.put("disk.d88", concat(threeDisks()));
    const RunResult missing = d88list({"--image", "3", input}, "/");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "d88list: " + input + ": no image 3: the file holds 3\n");
    for (const std::string number : {"x", "", "-1", "64", "1x"}) {
        SCOPED_TRACE(number);
        const RunResult wrong = d88list({"--image", number, input}, "/");
        EXPECT_EQ(wrong.status, 1);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(lines(wrong.err).at(0), "d88list: not an image number '" + number + "'");
    }
}

// Every read of the D88 file fails in turn, at once or after delivering
// half of its bytes. A failed read is said, with exit status 1; a part is
// either the whole image or not there at all: a copy cut off by the failure
// is removed.
TEST_F(D88SplitToolTest, ReadErrorsLeaveWholePartsOnly) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::vector<Bytes> disks = {standardDisk().build(), standardDisk().name("B").build()};
    const std::string input = inputs.put("disk.d88", concat(disks));
    const long reads = preadCount(d88splitPath(), {input}, work.path());
    ASSERT_GE(reads, 4);
    const std::string eio = std::strerror(EIO);
    int removed = 0;
    for (long call = 1; call <= reads; ++call) {
        for (const bool shortFirst : {false, true}) {
            SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
            TempDir dir;
            const RunResult result = d88split({input}, dir.path(), preadFault(call, shortFirst));
            EXPECT_EQ(result.status, 1);
            if (result.err == "d88split: cannot open " + input + ": " + eio + "\n") {
                EXPECT_TRUE(call == 1 && !shortFirst);
                EXPECT_TRUE(namesIn(dir.path()).empty());
                continue;
            }
            EXPECT_EQ(result.err.rfind("d88split: cannot read " + input + ": " + eio, 0), 0u)
                << result.err;
            std::string said;
            std::size_t offset = 0;
            for (std::size_t k = 0; k < disks.size(); ++k) {
                const std::string name = "disk." + std::to_string(k) + ".d88";
                if (std::filesystem::exists(dir.file(name))) {
                    EXPECT_TRUE(sameBytes(readFile(dir.file(name)), disks[k])) << name;
                    said += wroteLine(k, offset, name, disks[k].size());
                } else if (result.err.find("; " + name + " not written\n") != std::string::npos) {
                    ++removed;
                }
                offset += disks[k].size();
            }
            EXPECT_EQ(result.out, said);
            for (const std::string& name : namesIn(dir.path())) {
                EXPECT_TRUE(name == "disk.0.d88" || name == "disk.1.d88") << name;
            }
        }
    }
    // Some failures came in the middle of a copy, whose part was taken back.
    EXPECT_GT(removed, 0);
}

// A part whose close fails is taken back; where its name cannot be
// removed, it is left empty, and that is said too.
TEST_F(D88SplitToolTest, PartThatCannotBeWrittenIsTakenBack) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::vector<Bytes> disks = threeDisks();
    const std::string input = inputs.put("disk.d88", concat(disks));
    for (const bool removable : {true, false}) {
        SCOPED_TRACE(removable ? "removed" : "cannot be removed");
        TempDir dir;
        RunOptions options;
        options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_FAIL_CLOSE", "disk.1.d88"}};
        if (!removable) options.env.emplace_back("QUORBEL_FAIL_UNLINK", "disk.1.d88");
        const RunResult result = d88split({input}, dir.path(), options);
        EXPECT_EQ(result.status, 1);
        std::string expected =
            "d88split: cannot write disk.1.d88: " + std::string(std::strerror(EIO)) + "\n";
        if (!removable) {
            expected += "d88split: cannot remove the incomplete disk.1.d88: " +
                        std::string(std::strerror(EACCES)) + "\n";
        }
        EXPECT_EQ(result.err, expected);
        EXPECT_EQ(result.out, wroteLine(0, 0, "disk.0.d88", disks[0].size()) +
                                  wroteLine(2, disks[0].size() + disks[1].size(), "disk.2.d88",
                                            disks[2].size()));
        const auto parts = filesIn(dir.path());
        EXPECT_EQ(parts.size(), removable ? 2u : 3u);
        if (!removable) {
            EXPECT_TRUE(parts.at("disk.1.d88").empty());
        }
        EXPECT_TRUE(sameBytes(parts.at("disk.2.d88"), disks[2]));
    }
}

// A write that fails (a full disk behind a link, with --force) is said; the
// link is left, and what it leads to is never removed.
TEST_F(D88SplitToolTest, WriteFailureIsSaidAndTheRestWritten) {
    if (crlfTextStreams()) GTEST_SKIP() << "no /dev/full for a Windows build";
    const std::vector<Bytes> disks = threeDisks();
    const std::string input = inputs.put("disk.d88", concat(disks));
    ASSERT_EQ(::symlink("/dev/full", work.file("disk.1.d88").c_str()), 0);
    const RunResult result = split({"--force", input});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "d88split: cannot write disk.1.d88: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(work.file("disk.1.d88")));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    EXPECT_TRUE(sameBytes(readFile(work.file("disk.2.d88")), disks[2]));
}

// The file shrinks before an image's header is read again: that image is
// not written, and that is said.
// A file that grows shorter while it is split fails the reads below the
// length it had when it was opened: the image whose header or bytes are gone
// is not written, and the reason says why. Where the system cannot tell the
// length, each read is judged by what it delivers: the header the shrunk
// file no longer holds is said as such.
TEST_F(D88SplitToolTest, AFileThatShrinksLosesOnlyThePartsItNoLongerHolds) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::vector<Bytes> disks = {standardDisk(2).build(), standardDisk(2).name("B").build()};
    const Bytes whole = concat(disks);
    const long reads = preadCount(d88splitPath(), {inputs.put("disk.d88", whole)}, work.path());
    ASSERT_GE(reads, 2);
    const struct {
        const char* what;
        bool lengthKnown;
        std::string message;
    } cases[] = {
        {"the length known", true,
         "d88split: cannot read " + inputs.path() + "/disk.d88" +
             ": the file is shorter than when it was opened; disk.1.d88 not written\n"},
        {"the length unknown", false,
         "d88split: image 1 at offset " + std::to_string(disks[0].size()) +
             ": not written: its header is no longer in the file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        for (long call = 1; call <= reads; ++call) {
            SCOPED_TRACE("pread " + std::to_string(call));
            TempDir dir;
            const std::string input = inputs.put("disk.d88", whole);
            RunOptions options = shrinkBeforePread(call, static_cast<long>(disks[0].size() + 100));
            if (!c.lengthKnown) options.env.push_back({"QUORBEL_FAIL_LSEEK", "1"});
            const RunResult result = d88split({input}, dir.path(), options);
            if (result.err != c.message) continue;
            ++seen;
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(sameBytes(readFile(dir.file("disk.0.d88")), disks[0]));
            EXPECT_FALSE(std::filesystem::exists(dir.file("disk.1.d88")));
        }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(D88SplitToolTest, StandardOutputThatCannotBeWrittenIsSaid) {
    const std::vector<Bytes> disks = threeDisks();
    RunOptions options;
    options.stdoutPath = "/dev/full";
    const RunResult result = split({inputs.put("disk.d88", concat(disks))}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "d88split: cannot write standard output: " +
                              std::string(std::strerror(ENOSPC)) + "\n");
    const auto parts = filesIn(work.path());
    EXPECT_EQ(parts.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameBytes(parts.at("disk." + std::to_string(k) + ".d88"), disks[k])) << k;
    }
}

TEST_F(D88SplitToolTest, WrongUsageAndFilesThatCannotBeOpened) {
    const std::string disk = inputs.put("disk.d88", standardDisk(2).build());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, "d88split: missing file name\n" + kUsage},
        {{"--frce", disk}, "d88split: unknown option '--frce'\n" + kUsage},
        {{"--force", "--force", disk}, "d88split: unknown option '--force'\n" + kUsage},
        {{"--help", disk}, "d88split: unknown option '--help'\n" + kUsage},
        {{disk, "out", "more"}, "d88split: more arguments than a file and a directory\n" + kUsage},
        {{inputs.file("missing.d88")},
         "d88split: cannot open " + inputs.file("missing.d88") + ": " + std::strerror(ENOENT) +
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const RunResult result = split(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(namesIn(work.path()).empty());
    }
    if (!crlfTextStreams()) {
        const std::string fifo = inputs.file("fifo.d88");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        for (const std::string& path : {fifo, inputs.path()}) {
            SCOPED_TRACE(path);
            const RunResult result = split({path});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err,
                      "d88split: cannot open " + path + ": " +
                          (path == fifo ? std::string("not a regular file or block device")
                                        : std::strerror(EISDIR)) +
                          "\n");
        }
    }
    // "--" ends the options: a file may start with a dash.
    const std::string dashed = inputs.put("-disk.d88", standardDisk(2).build());
    const RunResult result =
        runProgram(d88splitPath(), {"--", "-disk.d88", work.path()}, inputs.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(filesIn(work.path()).size(), 1u);
}

TEST_F(D88SplitToolTest, HelpAndVersion) {
    const RunResult help = split({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: d88split [--force] d88file [directory]\n", 0), 0u);
    EXPECT_NE(help.out.find("  --force "), std::string::npos);
    const RunResult version = split({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "d88split " QUORBEL_VERSION "\n");
}

// The tool's own code allocates nothing: every allocation of a whole split
// is made by the C library (for standard output) or the dynamic loader.
TEST_F(D88SplitToolTest, OnlyTheCLibraryAllocates) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    RunOptions options;
    const std::string log = inputs.file("allocations.log");
    options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_ALLOC_LOG", log}};
    const RunResult result = split({inputs.put("disk.d88", concat(threeDisks())), "out"}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(filesIn(work.file("out")).size(), 3u);
    for (const std::string& line : allocationsOutsideTheCLibrary(log))
        ADD_FAILURE() << "allocated outside the C library: " << line;
}

}  // namespace
