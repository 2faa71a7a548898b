// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88list --summary as a user runs it over a collection: the folders
// searched in order, one line for each image, the verdicts of each image's
// own file, the counts, the images of the same data, the catalogue column,
// the files that cannot be read, JSON Lines, and memory only in its store.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "CatalogFixtures.h"
#include "D88ListSupport.h"
#include "TestSupport.h"

namespace {

RunResult summary(std::vector<std::string> args, const std::string& dir) {
    args.insert(args.begin(), "--summary");
    return d88list(args, dir);
}

// A small disk that no other of a collection equals: its one sector's ID,
// and so its data, come from `k`.
Bytes smallDisk(int k, const std::string& name) {
    return D88ImageBuilder()
        .name(name)
        .track(0, {sector(static_cast<std::uint8_t>(k % 256), 0,
                          static_cast<std::uint8_t>(1 + k / 256), 0, 1)})
        .build();
}

// The tab-separated columns of a line.
std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        found.push_back(line.substr(start, tab - start));
    }
    found.push_back(line.substr(start));
    return found;
}

// A path as a search of folders finds it: joined with the system's
// separator (the test's own paths are written with '/').
std::string found(std::string path) {
    if (crlfTextStreams()) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string put(const TempDir& dir, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    return dir.put(name, bytes);
}

// A collection of 1,000 files in ten folders, their extensions in every
// case, every tenth a chain of two images, and files 501 to 509 the data
// of files 1 to 9 under other names: each image is listed once, in the
// byte order of the paths, the counts add up, the groups of the same data
// are those nine, and every line of the JSON Lines is valid.
TEST(D88ListSummaryToolTest, ThousandFilesListEachImageOnce) {
    TempDir dir;
    const char* extensions[] = {".d88", ".D88", ".d77", ".D68", ".88D", ".88d"};
    std::vector<std::pair<std::string, int>> expected;  // path, images
    std::size_t images = 0;
    for (int k = 0; k < 1000; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "coll/%c/f%04d%s", 'a' + k / 100, k, extensions[k % 6]);
        const bool copy = k > 500 && k < 510;
        Bytes disk = smallDisk(copy ? k - 500 : k, "DISK " + std::to_string(k));
        if (k % 10 == 0) disk = concat({disk, smallDisk(1000 + k, "SECOND")});
        put(dir, name, disk);
        expected.push_back({name, k % 10 == 0 ? 2 : 1});
        images += k % 10 == 0 ? 2u : 1u;
    }
    // Other files, which a search leaves alone.
    put(dir, "coll/a/readme.txt", {'h', 'i'});
    put(dir, "coll/b/f0100.d88.bak", smallDisk(7, "BACKUP"));
    put(dir, "coll/c/d88", smallDisk(8, "NO EXTENSION"));

    const RunResult text = summary({"coll"}, dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "") << "no progress where standard error is no terminal";
    const std::vector<std::string> listed = lines(text.out);
    ASSERT_EQ(listed.size(), images + 1 + 9);
    std::size_t at = 0;
    for (const auto& [path, count] : expected) {
        for (int image = 0; image < count; ++image, ++at) {
            const std::vector<std::string> line = columns(listed[at]);
            ASSERT_EQ(line.size(), 9u) << listed[at];
            EXPECT_EQ(line[0], found(path));
            EXPECT_EQ(line[1], std::to_string(image));
            EXPECT_EQ(line[8], "") << "no catalogue given";
        }
    }
    EXPECT_EQ(listed[at++], std::to_string(images) +
                                " images in 1000 files: 0 identified, 1100 unknown, 0 conflicts");
    for (std::size_t k = 1; k < 10; ++k, ++at) {
        EXPECT_EQ(listed[at], "same data under other headers:\t" + found(expected[k].first) +
                                  "\t0\t" + found(expected[500 + k].first) + "\t0");
    }

    const RunResult json = summary({"--json", "coll"}, dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<Json> objects = parseJsonLines(json.out);
    ASSERT_EQ(objects.size(), images + 1);
    std::set<std::pair<std::string, int>> seen;
    for (std::size_t k = 0; k < images; ++k) {
        EXPECT_EQ(objects[k]["kind"], "image");
        const bool once =
            seen.insert({objects[k]["file"].get<std::string>(), objects[k]["image"].get<int>()})
                .second;
        EXPECT_TRUE(once) << "listed twice: " << objects[k].dump();
    }
    const Json& end = objects.back();
    EXPECT_EQ(end["kind"], "summary");
    EXPECT_EQ(end["files"], 1000);
    EXPECT_EQ(end["images"], images);
    EXPECT_EQ(end["identified"], 0);
    EXPECT_EQ(end["unknown"], images);
    EXPECT_EQ(end["conflicts"], 0);
    EXPECT_EQ(end["errors"], 0);
    ASSERT_EQ(end["sameData"].size(), 9u);
    Json group = Json::array();
    for (const std::size_t k : {std::size_t{1}, std::size_t{501}})
        group.push_back({{"file", found(expected[k].first)}, {"image", 0}});
    EXPECT_EQ(end["sameData"][0], group);
}

// A folder's files are found by their extension in any case, in the byte
// order of their names, folders among them and searched in turn; other
// names, and a link to a folder, are left alone, a link to a file is
// followed. A file named on the command line is listed whatever its name.
TEST(D88ListSummaryToolTest, FoldersAreSearchedByExtensionInByteOrder) {
    TempDir dir;
    const Bytes disk = smallDisk(1, "DISK");
    for (const char* name : {"d/b.d77", "d/A.D88", "d/d.88D", "d/C.d68", "d/e.D8", "d/f.d88x",
                             "d/g.txt", "d/h", "d/sub.d88/i.d88", "d/Sub/j.d88"}) {
        put(dir, name, disk);
    }
    ASSERT_EQ(::symlink(".", dir.file("d/loop").c_str()), 0);
    ASSERT_EQ(::symlink("A.D88", dir.file("d/link.d88").c_str()), 0);
    const RunResult result = summary({"d", "d/g.txt"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> paths;
    for (const std::string& line : lines(result.out)) {
        if (line.find('\t') != std::string::npos) paths.push_back(columns(line)[0]);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{found("d/A.D88"), found("d/C.d68"), found("d/Sub/j.d88"),
                                        found("d/b.d77"), found("d/d.88D"), found("d/link.d88"),
                                        found("d/sub.d88/i.d88"), "d/g.txt"}));
    // g.txt holds an image too: it is listed as named, not found.
    EXPECT_EQ(lines(result.out).back().rfind("8 images in 8 files: ", 0), 0u) << result.out;
}

// A file that cannot be opened or read, and a folder that cannot be
// searched, get a line each with the reason; the rest are listed, and the
// exit status is 1.
TEST(D88ListSummaryToolTest, WhatCannotBeReadGetsItsLineAndTheRestGoOn) {
    TempDir dir;
    put(dir, "good.d88", smallDisk(1, "GOOD"));
    put(dir, "closed/inside.d88", smallDisk(2, "INSIDE"));
    const bool root = ::geteuid() == 0;  // reads every folder whatever its mode
    ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0), 0);
    const RunResult text = summary({"missing.d88", "closed", "good.d88"}, dir.path());
    const RunResult json = summary({"--json", "missing.d88", "closed", "good.d88"}, dir.path());
    ::chmod(dir.file("closed").c_str(), 0755);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> listed = lines(text.out);
    ASSERT_EQ(listed.size(), root ? 4u : 4u) << text.out;
    EXPECT_EQ(listed[0], "missing.d88\terror\tcannot open: No such file or directory");
    if (!root) {
        EXPECT_EQ(listed[1], "closed\terror\tcannot search the folder: Permission denied");
        EXPECT_EQ(columns(listed[2])[0], "good.d88");
        EXPECT_EQ(listed[3], "1 image in 1 file: 0 identified, 1 unknown, 0 conflicts; errors: 2");
    }
    const std::vector<Json> objects = parseJsonLines(json.out);
    EXPECT_EQ(json.status, 1);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0], Json::parse(R"({"kind": "error", "file": "missing.d88",
        "reason": "cannot open: No such file or directory"})"));
    EXPECT_EQ(objects.back()["errors"], root ? 1 : 2);
}

// A read that fails, at each of the reads in turn, gives the file it
// failed in an error line with its reason, after the lines it had listed;
// the other files are listed as they are, and the exit status is 1.
TEST(D88ListSummaryToolTest, AFailedReadIsTheFilesLineAndTheRestGoOn) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    put(dir, "d/a.d88", concat({smallDisk(1, "ONE"), smallDisk(2, "TWO")}));
    put(dir, "d/b.d88", smallDisk(3, "THREE"));
    const std::vector<std::string> args = {"--summary", "d"};
    const RunResult good = runProgram(d88listPath(), args, dir.path());
    ASSERT_EQ(good.status, 0) << good.err;
    const std::vector<std::string> goodLines = lines(good.out);
    ASSERT_EQ(goodLines.size(), 4u);
    const long reads = preadCount(d88listPath(), args, dir.path());
    ASSERT_GE(reads, 4);
    for (long call = 1; call <= reads; ++call) {
        SCOPED_TRACE("pread " + std::to_string(call) + " fails");
        const RunResult failed =
            runProgram(d88listPath(), args, dir.path(), preadFault(call, false));
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, "");
        std::size_t errors = 0;
        for (const std::string& line : lines(failed.out)) {
            const std::vector<std::string> column = columns(line);
            if (column.size() == 3) {
                ++errors;
                EXPECT_EQ(column[1], "error");
                EXPECT_TRUE(column[2] == "cannot open: Input/output error" ||
                            column[2] == "cannot read: Input/output error")
                    << line;
            } else if (column.size() == 9) {
                // An image line is one of the good run's, never one made
                // of bytes that were not read.
                EXPECT_NE(std::find(goodLines.begin(), goodLines.end(), line), goodLines.end())
                    << line;
            }
        }
        EXPECT_EQ(errors, 1u) << failed.out;
        EXPECT_NE(lines(failed.out).back().find("; errors: 1"), std::string::npos) << failed.out;
    }
}

// The verdicts are those of each image's own file, as d88list --image N
// gives them, and the hashes the image's own, as the listing gives them.
TEST(D88ListSummaryToolTest, EachImageHasTheCutsOfItsOwnFile) {
    TempDir dir;
    const std::vector<Bytes> disks = {standardDisk().name("DISK A").build(),
                                      standardDisk(40, 5, {{24, 0, 2}}).name("DISK B").build(),
                                      standardDisk(40, 5, {{4, 0, 4}}).name("DISK C").build()};
    put(dir, "chain.d88", concat(disks));
    const RunResult result = summary({"--json", "chain.d88"}, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Json> objects = parseJsonLines(result.out);
    ASSERT_EQ(objects.size(), 4u);
    const Json whole = parseJson(d88list({"--json", "chain.d88"}, dir.path()).out);
    std::set<std::string> ways;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("image " + std::to_string(k));
        const Json own = parseJson(
            d88list({"--json", "--image", std::to_string(k), "chain.d88"}, dir.path()).out);
        const Json& line = objects[k];
        std::string verdicts;
        for (const Json& cut : own["cuts"]) {
            EXPECT_EQ(line["cuts"][cut["output"].get<std::string>()], cut["verdict"]);
            verdicts += cut["verdict"].get<std::string>() + " ";
        }
        ways.insert(verdicts);
        for (const char* key : {"crc32", "md5", "sha1", "dataSha1"}) {
            EXPECT_EQ(line[key], whole["images"][k][key]) << key;
        }
        EXPECT_EQ(line["name"], whole["images"][k]["name"]);
    }
    EXPECT_EQ(ways.size(), 3u) << "the images should cut three ways";

    const RunResult japanese = summary({"--lang", "ja", "chain.d88"}, dir.path());
    EXPECT_EQ(lines(japanese.out).back(),
              "ファイル 1 個、ディスクイメージ 3 個: 識別 0、不明 3、食い違い 0。");
}

// With --dat, the catalogue column and key say what the catalogues say of
// each image, and the counts tell the identified, the unknown and the
// conflicts apart.
TEST(D88ListSummaryToolTest, CataloguesIdentifyTheImages) {
    TempDir dir;
    const Bytes diskA = standardDisk(4).name("OUKOKU A").build();
    const Bytes diskB = standardDisk(3).name("OUKOKU B").build();
    const Bytes unknown = smallDisk(5, "UNKNOWN");
    const Bytes clash = smallDisk(6, "CLASH");
    put(dir, "chain.d88", concat({diskA, diskB}));
    put(dir, "other/unknown.d88", unknown);
    put(dir, "other/clash.d88", clash);
    auto romOf = [](const std::string& name, const Bytes& disk) {
        FixtureRom rom;
        rom.name = name;
        rom.size = static_cast<std::int64_t>(disk.size());
        rom.crc = crc32Hex(disk);
        rom.sha1 = sha1Hex(disk);
        return rom;
    };
    FixtureSoftware title;
    title.name = "1000nen";
    title.description = "1000-nen Oukoku";
    title.parts = {{"flop1", "Disk A", {romOf("A.d88", diskA)}},
                   {"flop2", "Disk B", {romOf("B.d88", diskB)}}};
    FixtureSoftware other;
    other.name = "clash";
    other.description = "Clash";
    FixtureRom clashing = romOf("clash.d88", clash);
    clashing.sha1 = madeUpSha1(6);
    other.parts = {{"flop1", "", {clashing}}};
    const std::string list = softwareListXml("pc8801_flop", "", {title, other});
    put(dir, "list.xml", Bytes(list.begin(), list.end()));

    const RunResult text = summary({"--dat", "list.xml", "chain.d88", "other"}, dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> listed = lines(text.out);
    ASSERT_EQ(listed.size(), 5u) << text.out;
    EXPECT_EQ(columns(listed[0])[8], "1000nen/flop1 in pc8801_flop");
    EXPECT_EQ(columns(listed[1])[8], "1000nen/flop2 in pc8801_flop");
    EXPECT_EQ(columns(listed[2])[0], found("other/clash.d88"));
    EXPECT_EQ(columns(listed[2])[8], "conflict: clash/flop1 in pc8801_flop");
    EXPECT_EQ(columns(listed[3])[8], "unknown");
    EXPECT_EQ(listed[4], "4 images in 3 files: 2 identified, 1 unknown, 1 conflicts");

    const RunResult json =
        summary({"--json", "--dat", "list.xml", "chain.d88", "other"}, dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<Json> objects = parseJsonLines(json.out);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[1]["catalogue"]["matches"][0]["part"], "flop2");
    EXPECT_EQ(objects[2]["catalogue"]["conflicts"][0]["entry"], "clash");
    EXPECT_EQ(objects[3]["catalogue"]["matches"], Json::array());
    EXPECT_EQ(objects[4]["identified"], 2);
    EXPECT_EQ(objects[4]["conflicts"], 1);
}

// Wrong usage: --summary takes neither --map nor --image, and needs a path.
TEST(D88ListSummaryToolTest, UsageErrors) {
    TempDir dir;
    for (const auto& [args, message] :
         {std::pair<std::vector<std::string>, std::string>{
              {"--map", "d"}, "d88list: --summary takes neither --map nor --image"},
          {{"--image", "0", "d"}, "d88list: --summary takes neither --map nor --image"},
          {{}, "d88list: missing file name"}}) {
        const RunResult result = summary(args, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(lines(result.err).at(0), message);
    }
}

// d88list --summary allocates in its store alone, growth by doubling: a
// few allocations for 200 files, and the rest is the C library's.
TEST(D88ListSummaryToolTest, OnlyTheStoreAllocates) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::map<unsigned long, std::string> functions = functionsOf(d88listPath());
    ASSERT_FALSE(functions.empty());
    TempDir dir;
    for (int k = 0; k < 200; ++k) {
        put(dir, "coll/" + std::to_string(k % 7) + "/f" + std::to_string(k) + ".d88",
            smallDisk(k, "DISK"));
    }
    for (const char* view : {"--json", "--lang"}) {
        SCOPED_TRACE(view);
        const std::string log = dir.file("allocations.log");
        RunOptions options;
        options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_ALLOC_LOG", log}};
        std::vector<std::string> args = {"--summary", view, "coll"};
        if (std::string(view) == "--lang") args.insert(args.begin() + 2, "en");
        const RunResult result = runProgram(d88listPath(), args, dir.path(), options);
        ASSERT_EQ(result.status, 0) << result.err;
        std::size_t own = 0;
        for (const std::string& line : allocationsOutsideTheCLibrary(log)) {
            ++own;
            ASSERT_NE(line.find(d88listPath()), std::string::npos)
                << "allocated outside the C library and d88list: " << line;
            const std::string function = allocatingFunction(functions, line);
            ASSERT_NE(function, "") << line;
            const bool inStore = function.rfind("d88list::SummaryStore::", 0) == 0 ||
                                 function.rfind("catalog::GrowingArray<", 0) == 0;
            EXPECT_TRUE(inStore) << "allocated outside the summary's store: " << function;
        }
        // The files, the paths, the names of a folder, their order, the
        // images, the groups: each grown a few times.
        EXPECT_GE(own, 4u);
        EXPECT_LE(own, 80u);
    }
}

}  // namespace
