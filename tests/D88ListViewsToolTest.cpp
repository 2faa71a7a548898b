// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The views of d88list rendered from the same facts: the exact text and the
// exact map of a damaged disk, and the JSON document of the same disk.
#include <unistd.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "D88ListSupport.h"

namespace {

std::vector<SectorRecord> side(int c, int h, std::uint16_t count = 5) {
    std::vector<SectorRecord> records;
    for (int r = 1; r <= 5; ++r) {
        records.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                 static_cast<std::uint8_t>(r), 3, count));
    }
    return records;
}

// Image 0 holds CB's two sides and OP's three, with a mark of each kind;
// ED's tracks are missing. Track 2 holds 18 sectors of 256 bytes.
Bytes damagedDisk() {
    std::vector<SectorRecord> cb0 = side(4, 0), cb1 = side(4, 1), op0 = side(24, 0),
                              op1 = side(24, 1), op2 = side(25, 0, 6);
    cb1[0].status = 0xB0;  // read by CB: a data CRC error
    op0[1].deleted = 0x10;
    op0[4] = sector(24, 0, 5, 3, 5, 1000);  // short: the run stops here
    op1[2].density = 0x40;
    op2.push_back(sector(25, 0, 9, 3, 0));  // a header of count 0 after the track's five
    std::vector<SectorRecord> small;
    for (int r = 1; r <= 18; ++r)
        small.push_back(sector(1, 0, static_cast<std::uint8_t>(r), 1, 18));
    return D88ImageBuilder()
        .name("DAMAGED")
        .track(2, small)
        .track(8, cb0)
        .track(9, cb1)
        .track(48, op0)
        .track(49, op1)
        .track(50, op2)
        .build();
}

TEST(D88ListViewsToolTest, TextMapAndJsonOfOneDisk) {
    TempDir dir;
    dir.put("disk.d88", damagedDisk());
    // The verdicts first, with their warnings, under the file line.
    const std::string verdicts =
        "quorbel writes OP and CB; OP and CB are incomplete. ED is not written.\n"
        "file \"disk.d88\", 32600 bytes\n"
        "cuts from image 0, sectors R 1 to 5 on each side:\n"
        "  OP: incomplete: 4 of 12 sectors on the disk, the rest zero bytes; 4 of 12 sectors "
        "read, starting\n"
        "      at sector 24 0 1 3 (track 48); the run stopped at sector 24 0 5 3 (track 48): the "
        "sector holds\n"
        "      1000 bytes, fewer than 1024; bytes 4096 to 5095 are that sector's; filler: bytes "
        "5096 to 12287\n"
        "      are zero bytes\n"
        "      warning: sector 24 0 2 3: a deleted-data mark\n"
        "  CB: incomplete: a sector's status says its bytes may be wrong; all 4 of 4 sectors "
        "read, starting\n"
        "      at sector 4 0 4 3 (track 8)\n"
        "      warning: sector 4 1 1 3: data CRC error, its bytes may be wrong\n"
        "  ED: not written: sector 28 0 1 3 (track 56): image 0 has no track 56\n"
        "      this image's tracks hold 5 sectors of 1024 bytes (N 3, R 1-5); quorbel reads "
        "1024-byte sectors\n"
        "      (N 3), R 1 to 5\n"
        "images: 1\n";
    const std::string image =
        "image 0 at offset 0: name \"DAMAGED\", media 2D (0x00), disk size 32600, all in the "
        "file\n";
    const RunResult text = d88list({"disk.d88"}, dir.path());
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out,
              verdicts + image +
                  "  track 2 at offset 688: 1 0 1-18 1 (18 x 256 bytes)\n"
                  "  tracks 3 to 7: no track (offset 0)\n"
                  "  track 8 at offset 5584: 4 0 1-5 3 (5 x 1024 bytes)\n"
                  "  track 9 at offset 10784: 4 1 1 3 [data CRC error], 4 1 2-5 3 (4 x 1024 "
                  "bytes)\n"
                  "  tracks 10 to 47: no track (offset 0)\n"
                  "  track 48 at offset 15984: 24 0 1 3, 24 0 2 3 [deleted], 24 0 3-4 3 (2 x 1024 "
                  "bytes),\n"
                  "    24 0 5 3 [1000 bytes]\n"
                  "  track 49 at offset 21160: 24 1 1-2 3 (2 x 1024 bytes), 24 1 3 3 [FM], "
                  "24 1 4-5 3 (2 x 1024 bytes)\n"
                  "  track 50 at offset 26360: 25 0 1-5 3 (5 x 1024 bytes), 25 0 9 3 [count 0] "
                  "(then the end of the\n"
                  "    image)\n" +
                  hashLines(damagedDisk(), 0, damagedDisk().size()));

    // One row per cylinder, head 0 then head 1, one cell per record; the
    // runs' cells are marked, in lower case where the record carries a mark.
    // Head 1's cells start where the image's widest track ends; the absent
    // tracks are empty rows, and those after track 50 are not listed.
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_EQ(map.status, 0);
    std::string empty5to23;
    for (int c = 5; c <= 23; ++c) empty5to23 += (c < 10 ? "   " : "  ") + std::to_string(c) + "\n";
    EXPECT_EQ(map.out, verdicts +
                           "map: one row per cylinder (C), head 0 then head 1, one cell per "
                           "record in stored order:\n"
                           "  . good   x a status (CRC error...)   s short   0 count 0   d "
                           "deleted   f FM\n"
                           "  ! a read of the file failed   O C E read by OP, CB, ED (o c e: a "
                           "marked record)\n" +
                           image +
                           "   1 ..................\n"
                           "   2\n"
                           "   3\n"
                           "   4 ...CC               cC...\n" +
                           empty5to23 +
                           "  24 OoOOo               ..f..\n"
                           "  25 .....0\n");
    // Not a terminal: no colour.
    EXPECT_EQ(map.out.find('\x1B'), std::string::npos);

    // The JSON document of the same facts.
    const Json json = parseJson(d88list({"--json", "disk.d88"}, dir.path()).out);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["cuts"][0]["warnings"].size(), 1u);
    EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "short sector");
    EXPECT_EQ(json["cuts"][1]["warnings"][0]["statusName"], "data CRC error");
    EXPECT_EQ(json["cuts"][2]["stop"]["reason"], "no track");
    EXPECT_EQ(json["images"][0]["layout"],
              Json::parse(R"({"sectorsPerTrack": 5, "n": 3, "firstR": 1, "lastR": 5})"));
    // Tracks 2, 8, 9 and 48 to 50 are present: each entry of 0 between them
    // is a gap, the entries after track 50 are no gap.
    const Json& tracks = json["images"][0]["tracks"];
    ASSERT_EQ(tracks.size(), 49u);
    EXPECT_EQ(tracks[1], Json::parse(R"({"index": 3, "offset": 0, "absent": true})"));
    EXPECT_EQ(tracks[45]["index"], 47);
    EXPECT_EQ(tracks[45]["absent"], true);
    EXPECT_EQ(tracks[48]["index"], 50);
    EXPECT_EQ(tracks[48]["end"], "image end");
    // The image is the whole file: its hashes are the file's.
    EXPECT_EQ(json["images"][0]["sha1"], lines(hashLines(damagedDisk(), 0, 32600))[1].substr(8));
    // The map shows no hashes.
    EXPECT_EQ(map.out.find("SHA-1"), std::string::npos);
}

// Tracks of many records wrap their cylinder's row within 100 columns:
// each side goes on in continuation rows, head 1's cells in their column.
TEST(D88ListViewsToolTest, MapRowsWrapWithinTheLine) {
    TempDir dir;
    std::vector<SectorRecord> many, fewer;
    for (int r = 1; r <= 200; ++r)
        many.push_back(sector(0, 0, static_cast<std::uint8_t>(r), 0, 200));
    for (int r = 1; r <= 50; ++r)
        fewer.push_back(sector(0, 1, static_cast<std::uint8_t>(r), 0, 50));
    dir.put("disk.d88", D88ImageBuilder().track(0, many).track(1, fewer).build());
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_EQ(map.status, 0);
    const std::string side(46, '.');
    EXPECT_NE(map.out.find("\n   0 " + side + "  " + side + "\n     " + side + "  ....\n     " +
                           side + "\n     " + side + "\n     " + std::string(16, '.') + "\n"),
              std::string::npos)
        << map.out;
    for (const std::string& line : lines(map.out)) EXPECT_LE(line.size(), 100u) << line;
}

// A cell for each kind of record, the most severe mark first: a record
// longer than its size code is no short one.
TEST(D88ListViewsToolTest, MapCellsShowEachKindOfRecord) {
    TempDir dir;
    std::vector<SectorRecord> records = {
        sector(0, 0, 1, 1, 9), sector(0, 0, 2, 1, 9, 1024), sector(0, 0, 3, 1, 9, 100),
        sector(0, 0, 4, 1, 0), sector(0, 0, 5, 1, 9),       sector(0, 0, 6, 1, 9),
        sector(0, 0, 7, 1, 9), sector(0, 0, 8, 1, 9),       sector(0, 0, 9, 1, 9)};
    records[4].deleted = 0x10;
    records[5].density = 0x40;
    records[6].status = 0xB0;
    records[7].status = 0xA0;
    records[7].deleted = 0x10;
    records[8].deleted = 0x10;
    records[8].density = 0x40;
    dir.put("disk.d88", D88ImageBuilder().track(0, records).build());
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_EQ(map.status, 0);
    EXPECT_NE(map.out.find("\n   0 ..s0dfxxd\n"), std::string::npos) << map.out;
}

// A track whose read failed ends its row with the mark of a failed read,
// where the JSON of the same failure ends it with "read error". The medium
// gives way from the failing read on: the cuts' layout hint reads this disk
// first, and the listing takes what it kept, reading again only what failed.
TEST(D88ListViewsToolTest, MapMarksATrackWhoseReadFailed) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk(4, 16).build());
    const long reads = preadCount(d88listPath(), {"--map", disk}, dir.path());
    ASSERT_GE(reads, 3);
    int marked = 0;
    for (long call = 2; call <= reads; ++call) {
        SCOPED_TRACE("pread " + std::to_string(call));
        RunOptions fault = preadFault(call, false);
        fault.env.emplace_back("QUORBEL_FAIL_PREAD_THEN", std::to_string(EIO));
        const RunResult json = runProgram(d88listPath(), {"--json", disk}, dir.path(), fault);
        const Json document = parseJson(json.out);
        ASSERT_TRUE(document.is_object()) << json.out;
        const RunResult map = runProgram(d88listPath(), {"--map", disk}, dir.path(), fault);
        EXPECT_EQ(map.status, 1);
        // An image whose header could not be read has no tracks.
        if (document["images"].empty() || !document["images"][0].contains("tracks")) continue;
        // A cylinder's row holds a side of cells for each of its tracks
        // that has any, head 0 first; a failed read ends its side.
        std::map<int, std::vector<bool>> sides;
        for (const Json& track : document["images"][0]["tracks"]) {
            const bool failed = track["end"] == "read error";
            if (track["sectors"].empty() && !failed) continue;
            sides[track["index"].get<int>() / 2].push_back(failed);
            marked += failed;
        }
        for (const auto& [cylinder, failed] : sides) {
            std::string label = std::to_string(cylinder) + " ";
            label.insert(0, 5 - label.size(), ' ');
            const std::size_t row = map.out.find("\n" + label);
            ASSERT_NE(row, std::string::npos) << label << "\n" << map.out;
            std::istringstream line(map.out.substr(row + 6, map.out.find('\n', row + 1) - row - 6));
            for (const bool fails : failed) {
                std::string cells;
                ASSERT_TRUE(line >> cells) << map.out;
                EXPECT_EQ(cells.back() == '!', fails) << cells;
            }
        }
    }
    EXPECT_GT(marked, 0);
}

// The remark that the listing was cut, because it would grow too large for
// the file, is said once, where the listing stops.
TEST(D88ListViewsToolTest, ListingCutIsSaidOnce) {
    TempDir dir;
    const std::string disk = dir.put("disk.d88", diskPastTheTextsBound());
    const RunResult result = d88list({disk}, dir.path());
    EXPECT_EQ(result.status, 0);
    std::size_t said = 0;
    for (std::size_t at = 0;
         (at = result.out.find("the listing stops before", at)) != std::string::npos; ++at) {
        ++said;
    }
    EXPECT_EQ(said, 1u);
    const std::vector<std::string> all = lines(result.out);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().rfind("remark: the listing stops before image 0 track ", 0), 0u)
        << all.back();
}

// On a terminal the map is in colour, unless NO_COLOR is set; the terminal
// comes from script(1), where it is there.
TEST(D88ListViewsToolTest, MapIsInColourOnlyOnATerminal) {
    if (crlfTextStreams() || !testLauncher().empty() || ::access("/usr/bin/script", X_OK) != 0) {
        GTEST_SKIP() << "needs script(1) and the program run natively";
    }
    TempDir dir;
    dir.put("disk.d88", damagedDisk());
    const std::string command = "'" + d88listPath() + "' --map disk.d88";
    // An empty NO_COLOR asks for nothing.
    RunOptions colour;
    colour.env = {{"NO_COLOR", ""}};
    const RunResult terminal =
        runProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, dir.path(), colour);
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    EXPECT_NE(terminal.out.find("\x1B[1;32mO\x1B[0m"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("\x1B[31mc\x1B[0m"), std::string::npos) << terminal.out;
    // A deleted record and an FM one, each in its own colour.
    EXPECT_NE(terminal.out.find("\x1B[35mo\x1B[0m"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("\x1B[36mf\x1B[0m"), std::string::npos) << terminal.out;

    RunOptions noColour;
    noColour.env = {{"NO_COLOR", "1"}};
    const RunResult plain =
        runProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, dir.path(), noColour);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find('\x1B'), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("  24 OoOOo"), std::string::npos) << plain.out;
}

// d88list's own code allocates nothing, whatever the view: every allocation
// is the C library's or the dynamic loader's. The standard disk is large
// enough for its digests to go to the worker threads, whose start the
// C library and the dynamic loader serve.
TEST(D88ListViewsToolTest, OnlyTheCLibraryAllocates) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    dir.put("disk.d88", damagedDisk());
    dir.put("standard.d88", standardDisk().build());
    const struct {
        const char* file;
        const char* view;
    } runs[] = {
        {"disk.d88", ""}, {"disk.d88", "--json"}, {"disk.d88", "--map"}, {"standard.d88", ""}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.file) + " " + run.view);
        const std::string log = dir.file("allocations.log");
        RunOptions options;
        options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_ALLOC_LOG", log}};
        std::vector<std::string> args = {run.file};
        if (*run.view != '\0') args.insert(args.begin(), run.view);
        const RunResult result = runProgram(d88listPath(), args, dir.path(), options);
        ASSERT_EQ(result.status, 0);
        for (const std::string& line : allocationsOutsideTheCLibrary(log))
            ADD_FAILURE() << "allocated outside the C library: " << line;
    }
}

}  // namespace
