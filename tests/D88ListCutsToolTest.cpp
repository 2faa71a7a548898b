// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The cuts section of d88list, in text and in JSON: for each row of the cut
// table, whether quorbel writes the file, from which sectors, what stopped
// its run, and what the rest of the file holds. Every case is checked
// against what quorbel really writes from the same file.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "D88ListSupport.h"

namespace {

struct CutCase {
    const char* what;
    Bytes disk;
    std::vector<std::string> lines;    // the three cut lines of the text listing
    std::vector<std::string> reasons;  // the JSON stop reason of each cut; "" for null
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// `bytes` up to `size`, where the file ends.
Bytes cutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Where track `track` of standardDisk() starts when the tracks before it are whole.
constexpr std::size_t trackStart(int track) {
    return 688 + static_cast<std::size_t>(track) * 5 * (16 + 1024);
}

std::vector<CutCase> cutCases() {
    const std::string hint =
        "this image's tracks hold 5 sectors of 1024 bytes (N 3, R 1-5); quorbel reads "
        "1024-byte sectors (N 3), R 1 to 5";
    return {
        {"every sector in full",
         standardDisk().build(),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: complete: all 12 of 12 sectors read, starting at sector 28 0 1 3 (track 56)"},
         {"", "", ""}},
        {"the first sector of every run missing",
         standardDisk(40, 5, {{24, 0, 1}, {4, 0, 4}, {28, 0, 1}}).build(),
         {"  OP: not written: sector 24 0 1 3 (track 48): no such sector on the track " + hint,
          "  CB: not written: sector 4 0 4 3 (track 8): no such sector on the track " + hint,
          "  ED: not written: sector 28 0 1 3 (track 56): no such sector on the track " + hint},
         {"no sector", "no sector", "no sector"}},
        // Its 512 bytes stay in the buffer, where CB's short run finds them.
        {"a first sector of 512 bytes",
         standardDisk(40, 5, {{4, 0, 5}}, {{24, 0, 1}}).build(),
         {"  OP: not written: sector 24 0 1 3 (track 48): the sector holds 512 bytes, fewer than "
          "1024",
          "  CB: incomplete: 1 of 4 sectors on the disk, the rest zero bytes; 1 of 4 sectors read, "
          "starting at sector 4 0 4 3 (track 8); the run "
          "stopped at sector 4 0 5 3 (track 8): no such sector on the track; filler: bytes 1024 "
          "to 4095 are zero bytes",
          "  ED: complete: all 12 of 12 sectors read, starting at sector 28 0 1 3 (track 56)"},
         {"short sector", "no sector", ""}},
        {"a run that ends after its first sector",
         standardDisk(40, 5, {{24, 0, 2}}).build(),
         {"  OP: incomplete: 1 of 12 sectors on the disk, the rest zero bytes; 1 of 12 sectors "
          "read, "
          "starting at sector 24 0 1 3 (track 48); the run "
          "stopped at sector 24 0 2 3 (track 48): no such sector on the track; filler: bytes 1024 "
          "to 12287 are zero bytes",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: complete: all 12 of 12 sectors read, starting at sector 28 0 1 3 (track 56)"},
         {"no sector", "", ""}},
        {"CB's run ends at the side change, over OP's bytes",
         standardDisk(40, 5, {{4, 1, 1}}).build(),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: incomplete: 2 of 4 sectors on the disk, the rest left over from OP; 2 of 4 "
          "sectors "
          "read, starting at sector 4 0 4 3 (track 8); the run "
          "stopped at sector 4 1 1 3 (track 9): no such sector on the track; filler: bytes 2048 "
          "to 4095 are left by OP",
          "  ED: complete: all 12 of 12 sectors read, starting at sector 28 0 1 3 (track 56)"},
         {"", "no sector", ""}},
        {"ED's half sector, then OP's bytes",
         standardDisk(40, 5, {}, {{28, 1, 2}}).build(),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: incomplete: 6 of 12 sectors on the disk, the rest left over from OP; 6 of 12 "
          "sectors read, starting at sector 28 0 1 3 (track 56); the run "
          "stopped at sector 28 1 2 3 (track 57): the sector holds 512 bytes, fewer than 1024; "
          "bytes 6144 to 6655 are that sector's; filler: bytes 6656 to 12287 are left by OP"},
         {"", "", "short sector"}},
        {"a side of the image missing, under CB's and OP's bytes",
         standardDisk(40, 5, {{28, 1, 1}, {28, 1, 2}, {28, 1, 3}, {28, 1, 4}, {28, 1, 5}}).build(),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: incomplete: 5 of 12 sectors on the disk, the rest left over from OP; 5 of 12 "
          "sectors read, starting at sector 28 0 1 3 (track 56); the run "
          "stopped at sector 28 1 1 3 (track 57): image 0 has no track 57; filler: bytes 5120 to "
          "12287 are left by OP"},
         {"", "", "no track"}},
        // The filler names the latest earlier run that placed bytes there.
        {"ED's run ends after one sector, under CB's and OP's bytes",
         standardDisk(40, 5, {{28, 0, 2}}).build(),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: incomplete: 1 of 12 sectors on the disk, the rest left over from earlier files; "
          "1 of 12 sectors read, starting at sector 28 0 1 3 (track 56); the run "
          "stopped at sector 28 0 2 3 (track 56): no such sector on the track; filler: bytes 1024 "
          "to 4095 are left by CB, bytes 4096 to 12287 are left by OP"},
         {"", "", "no sector"}},
        // Where two runs place as many bytes, the earlier leaves nothing under
        // the later's rest: no part of it is "left by OP".
        {"OP's and CB's runs each end after two sectors",
         standardDisk(40, 5, {{24, 0, 3}, {4, 1, 1}}).build(),
         {"  OP: incomplete: 2 of 12 sectors on the disk, the rest zero bytes; 2 of 12 sectors "
          "read, starting at sector 24 0 1 3 (track 48); the run "
          "stopped at sector 24 0 3 3 (track 48): no such sector on the track; filler: bytes 2048 "
          "to 12287 are zero bytes",
          "  CB: incomplete: 2 of 4 sectors on the disk, the rest zero bytes; 2 of 4 sectors read, "
          "starting at sector 4 0 4 3 (track 8); the run "
          "stopped at sector 4 1 1 3 (track 9): no such sector on the track; filler: bytes 2048 "
          "to 4095 are zero bytes",
          "  ED: complete: all 12 of 12 sectors read, starting at sector 28 0 1 3 (track 56)"},
         {"no sector", "no sector", ""}},
        // The record is whole: it is stored short, the file's end is not to blame.
        {"a first sector of 512 bytes, the last bytes of the file",
         cutTo(standardDisk(40, 5, {}, {{24, 0, 1}}).build(), trackStart(48) + 16 + 512),
         {"  OP: not written: sector 24 0 1 3 (track 48): the sector holds 512 bytes, fewer than "
          "1024",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: not written: sector 28 0 1 3 (track 56): the file ends before this sector's "
          "record"},
         {"short sector", "", "file end"}},
        // The track's last record ends the lookup, whatever the file holds of its data.
        {"ED's first sector missing from a track whose last record the file cuts off",
         cutTo(standardDisk(40, 5, {{28, 0, 1}}).build(), trackStart(56) + 3 * 1040 + 16 + 500),
         {"  OP: complete: all 12 of 12 sectors read, starting at sector 24 0 1 3 (track 48)",
          "  CB: complete: all 4 of 4 sectors read, starting at sector 4 0 4 3 (track 8)",
          "  ED: not written: sector 28 0 1 3 (track 56): no such sector on the track " + hint},
         {"", "", "no sector"}},
        {"no image",
         Bytes{},
         {"  OP: not written: the file holds no image",
          "  CB: not written: the file holds no image",
          "  ED: not written: the file holds no image"},
         {"no image", "no image", "no image"}},
    };
}

TEST(D88ListCutsToolTest, EachCutSaysWhatQuorbelWritesAndWhy) {
    TempDir dir;
    for (const CutCase& c : cutCases()) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir.put("disk.d88", c.disk);
        const RunResult text = d88list({disk}, dir.path());
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.err, "");
        // The verdicts come first, under the file line, each line within 100 columns.
        const std::vector<std::string> all = joinedLines(text.out);
        const auto heading =
            std::find(all.begin(), all.end(), "cuts from image 0, sectors R 1 to 5 on each side:");
        ASSERT_LT(heading - all.begin(), 5);
        ASSERT_GE(all.end() - heading, 4);
        EXPECT_EQ(std::vector<std::string>(heading + 1, heading + 4), c.lines);
        for (const std::string& line : lines(text.out)) EXPECT_LE(line.size(), 100u) << line;

        const RunResult json = d88list({"--json", disk}, dir.path());
        EXPECT_EQ(json.status, 0);
        const Json document = parseJson(json.out);
        ASSERT_TRUE(document.is_object()) << json.out;
        const Json& cuts = document["cuts"];
        ASSERT_EQ(cuts.size(), 3u);
        for (std::size_t row = 0; row < 3; ++row) {
            const ToolRun& run = toolRuns()[row];
            const Json& cut = cuts[row];
            EXPECT_EQ(cut["output"], run.fileName);
            EXPECT_EQ(cut["track"], run.trackIndex);
            EXPECT_EQ(cut["first"], Json::array({run.c, run.h, run.r, 3}));
            EXPECT_EQ(cut["sectorsWanted"], run.length / 1024);
            // A file that is not written has no filler.
            if (cut["written"] == false) {
                EXPECT_EQ(cut["filler"], Json::array());
            }
            if (c.reasons[row].empty()) {
                EXPECT_TRUE(cut["stop"].is_null());
                EXPECT_EQ(cut["sectorsRead"], run.length / 1024);
                EXPECT_EQ(cut["bytesFromDisk"], run.length);
            } else {
                EXPECT_EQ(cut["stop"]["reason"], c.reasons[row]);
            }
        }
        expectQuorbelAgrees(disk, cuts);
    }
}

TEST(D88ListCutsToolTest, JsonStopNamesTheSectorAndTheFiller) {
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk(40, 5, {}, {{28, 1, 2}}).build());
    const Json ed = parseJson(d88list({"--json", disk}, dir.path()).out)["cuts"][2];
    EXPECT_EQ(ed, Json::parse(R"({"output": "ED", "track": 56, "first": [28, 0, 1, 3],
        "sectorsWanted": 12, "sectorsRead": 6, "bytesFromDisk": 6656, "written": true,
        "verdict": "incomplete", "verdictText": "6 of 12 sectors on the disk, the rest left over from OP",
        "refusal": null, "stop": {"track": 57, "sector": [28, 1, 2, 3], "reason": "short sector"},
        "sectors": [{"track": 56, "index": 0, "bytes": 1024}, {"track": 56, "index": 1, "bytes": 1024},
                    {"track": 56, "index": 2, "bytes": 1024}, {"track": 56, "index": 3, "bytes": 1024},
                    {"track": 56, "index": 4, "bytes": 1024}, {"track": 57, "index": 0, "bytes": 1024},
                    {"track": 57, "index": 1, "bytes": 512}],
        "warnings": [],
        "filler": [{"from": 6656, "to": 12287, "source": "OP"}]})"));
}

// Listed in a directory where quorbel would write over the D88 file, the
// cut says so, as quorbel refuses it; the run's stop stays the reader's.
TEST(D88ListCutsToolTest, CutOntoTheD88FileItselfIsRefused) {
    TempDir dir;
    dir.put("CB", standardDisk().build());
    const RunResult text = d88list({"CB"}, dir.path());
    EXPECT_EQ(text.status, 0);
    const std::vector<std::string> listed = lines(text.out);
    EXPECT_NE(
        std::find(listed.begin(), listed.end(), "  CB: not written: CB is the D88 file itself"),
        listed.end())
        << text.out;
    const Json cuts = parseJson(d88list({"--json", "CB"}, dir.path()).out)["cuts"];
    ASSERT_EQ(cuts.size(), 3u);
    for (const Json& cut : cuts) {
        SCOPED_TRACE(cut["output"].dump());
        const bool refused = cut["output"] == "CB";
        EXPECT_EQ(cut["written"], !refused);
        EXPECT_EQ(cut["refusal"], refused ? Json("input file") : Json(nullptr));
        EXPECT_TRUE(cut["stop"].is_null());
    }
}

// The JSON document: every key that scripts rely on, for an image with a
// record of each kind, an image whose header is gone, and a cut-short image.
TEST(D88ListCutsToolTest, JsonDocumentHoldsTheWholeListing) {
    TempDir dir;
    SectorRecord odd = sector(0, 0, 2, 3, 2, 512);
    odd.density = 0x40;
    odd.deleted = 0x10;
    odd.status = 0xB0;
    const Bytes first = D88ImageBuilder()
                            .name("\x83\x51\x81\x5B\x83\x80")  // ゲーム
                            .mediaType(0x10)
                            .writeProtect(0x10)
                            .track(1, {sector(0, 0, 1, 3, 2), odd})
                            .build();
    const Bytes second = standardDisk(2).build();
    Bytes file = concat({first, second});
    file.resize(first.size() + 800);  // inside the first sector's data
    const std::string disk = dir.put("disk.d88", file);
    const RunResult result = d88list({"--json", disk}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const Json document = parseJson(result.out);
    ASSERT_TRUE(document.is_object()) << result.out;
    EXPECT_EQ(document["file"], disk);
    EXPECT_EQ(document["fileSize"], file.size());
    EXPECT_EQ(document["errors"], Json::array());
    ASSERT_EQ(document["images"].size(), 2u);

    const Json& image = document["images"][0];
    EXPECT_EQ(image["index"], 0);
    EXPECT_EQ(image["offset"], 0);
    EXPECT_EQ(image["name"], "ゲーム");
    EXPECT_EQ(image["nameBytes"], "8351815b8380");
    EXPECT_EQ(image["mediaType"], 0x10);
    EXPECT_EQ(image["writeProtect"], 0x10);
    EXPECT_EQ(image["mediaName"], "2DD");
    EXPECT_EQ(image["sameAs"], nullptr);
    EXPECT_EQ(image["layout"],
              Json::parse(R"({"sectorsPerTrack": 2, "n": 3, "firstR": 1, "lastR": 2})"));
    EXPECT_EQ(image["diskSize"], first.size());
    EXPECT_EQ(image["bytesInFile"], first.size());
    EXPECT_EQ(image["cutShort"], false);
    EXPECT_EQ(image["tracks"],
              Json::parse(R"([{"index": 1, "offset": 688, "sameAs": null, "unformatted": false,
        "beyondFile": false, "end": "last record", "sectors": [
        {"c": 0, "h": 0, "r": 1, "n": 3, "sectorCount": 2, "density": 0, "deleted": 0,
         "status": 0, "dataSize": 1024, "offset": 688},
        {"c": 0, "h": 0, "r": 2, "n": 3, "sectorCount": 2, "density": 64, "deleted": 16,
         "status": 176, "dataSize": 512, "offset": 1728}]}])"));

    const Json& cutShort = document["images"][1];
    EXPECT_EQ(cutShort["offset"], first.size());
    EXPECT_EQ(cutShort["writeProtect"], 0);
    EXPECT_EQ(cutShort["diskSize"], second.size());
    EXPECT_EQ(cutShort["bytesInFile"], 800);
    // Track 0 starts in the file and ends beyond it; track 1 starts beyond it.
    ASSERT_EQ(cutShort["tracks"].size(), 4u);
    EXPECT_EQ(cutShort["tracks"][0]["sectors"].size(), 1u);
    EXPECT_EQ(cutShort["tracks"][1]["sectors"], Json::array());

    // A header that cannot be read gives the error in place of the tracks.
    if (preloadShim().empty()) return;
    const std::string chain = dir.put("chain.d88", concat({standardDisk(3).build(), first}));
    const RunResult shrunk =
        runProgram(d88listPath(), {"--json", chain}, dir.path(), shrinkBeforePread(3, 20000));
    const Json gone = parseJson(shrunk.out);
    ASSERT_TRUE(gone.is_object()) << shrunk.out;
    EXPECT_EQ(gone["images"][1],
              Json::parse(R"({"index": 1, "offset": 31888, "error": "header could not be read"})"));
    // The file shrank below the length it had at open: a read error.
    EXPECT_EQ(shrunk.status, 1);
    EXPECT_EQ(gone["errors"], Json::array({"d88list: cannot read " + chain +
                                           ": the file is shorter than when it was opened"}));
}

// A read that fails while quorbel's runs are read again: the cut that met
// it is not written (quorbel skips it too), its reason is the read error,
// and the error is reported.
TEST(D88ListCutsToolTest, ReadErrorInARunIsItsReason) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    const long reads = preadCount(d88listPath(), {"--json", disk}, dir.path());
    ASSERT_GE(reads, 3);
    // The read that fails in ED's run: the cuts are read before the listing.
    long edRead = 0;
    Json document;
    for (long call = 1; call <= reads && edRead == 0; ++call) {
        const RunResult result =
            runProgram(d88listPath(), {"--json", disk}, dir.path(), preadFault(call, false));
        document = parseJson(result.out);
        if (!document.is_object() || document["cuts"][2]["stop"].is_null()) continue;
        if (document["cuts"][2]["stop"]["reason"] != "read error") continue;
        edRead = call;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "d88list: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
    }
    ASSERT_NE(edRead, 0);
    EXPECT_EQ(document["cuts"][0]["written"], true);
    EXPECT_EQ(document["cuts"][2]["written"], false);
    EXPECT_EQ(document["cuts"][2]["filler"], Json::array());

    const long quorbelReads = preadCount(quorbelPath(), {disk}, dir.path());
    TempDir work;
    const RunResult cut =
        runProgram(quorbelPath(), {disk}, work.path(), preadFault(quorbelReads, false));
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(readFile(work.file("ED")).empty());
    EXPECT_FALSE(readFile(work.file("OP")).empty());

    const RunResult text = runProgram(d88listPath(), {disk}, dir.path(), preadFault(edRead, false));
    EXPECT_EQ(lines(text.out)[5],
              "  ED: not written: sector 28 0 1 3 (track 56): a read of the file failed");
}

// Every read of the file fails in turn: a cut that meets the failure is
// not written and says "read error" with the sector it was reading; the
// runs after it are judged on their own; and a file whose reads fail is
// never said to hold no image.
TEST(D88ListCutsToolTest, EachRunIsJudgedOnItsOwnAfterAReadError) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    const long reads = preadCount(d88listPath(), {"--json", disk}, dir.path());
    ASSERT_GE(reads, 3);
    bool opFailedAlone = false;
    for (long call = 2; call <= reads; ++call) {
        for (const bool shortFirst : {false, true}) {
            SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
            const RunResult result = runProgram(d88listPath(), {"--json", disk}, dir.path(),
                                                preadFault(call, shortFirst));
            const Json document = parseJson(result.out);
            ASSERT_TRUE(document.is_object()) << result.out;
            int failed = 0;
            for (const Json& cut : document["cuts"]) {
                ASSERT_TRUE(cut["stop"].is_null() || cut["stop"]["reason"] != "no image");
                if (cut["stop"].is_null() || cut["stop"]["reason"] != "read error") continue;
                ++failed;
                EXPECT_EQ(cut["written"], false);
                EXPECT_EQ(cut["filler"], Json::array());
                EXPECT_EQ(cut["stop"]["sector"].size(), 4u);
            }
            const Json& cuts = document["cuts"];
            if (!shortFirst && failed == 1 && cuts[0]["written"] == false) {
                opFailedAlone = true;
                EXPECT_EQ(cuts[1]["written"], true);
                EXPECT_EQ(cuts[2]["written"], true);
            }
        }
    }
    // Some read is OP's run alone.
    EXPECT_TRUE(opFailedAlone);
}

}  // namespace

// Each cut's verdict, the summary line that comes first, and in the JSON the
// records each run read and the layout warnings, on the disks people meet.
TEST(D88ListCutsToolTest, VerdictsAndTheSummarySayWhatEachFileIs) {
    std::vector<SectorRecord> side512;
    for (int r = 1; r <= 18; ++r)
        side512.push_back(sector(24, 0, static_cast<std::uint8_t>(r), 2, 18));
    D88ImageBuilder small;
    for (int track = 0; track < 80; ++track) {
        std::vector<SectorRecord> side = side512;
        for (SectorRecord& record : side) {
            record.c = static_cast<std::uint8_t>(track / 2);
            record.h = static_cast<std::uint8_t>(track % 2);
        }
        small.track(track, side);
    }
    const struct {
        const char* what;
        Bytes disk;
        std::string summary;
        std::vector<std::string> verdicts;
        std::vector<std::size_t> layoutWarnings;  // of each cut
    } cases[] = {
        {"the standard disk",
         standardDisk(40).build(),
         "quorbel writes all three files from this disk, complete.",
         {"complete", "complete", "complete"},
         {0, 0, 0}},
        {"a disk cut short inside OP's run",
         cutTo(standardDisk(40).build(), trackStart(48) + 7 * 1040),
         "quorbel writes OP and CB; OP is incomplete. ED is not written.",
         {"incomplete", "complete", "not written"},
         {0, 0, 0}},
        {"8 sectors of 1024 bytes on each side",
         standardDisk(77, 8).build(),
         "quorbel writes all three files from this disk; OP, CB and ED are incomplete.",
         {"incomplete", "incomplete", "incomplete"},
         {2, 1, 2}},
        {"512-byte sectors",
         small.build(),
         "Nothing to write: this disk has 512-byte sectors (18 per track); quorbel needs "
         "1024-byte sectors R 1 to 5.",
         {"not written", "not written", "not written"},
         {0, 0, 0}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir.put("disk.d88", c.disk);
        const RunResult text = d88list({disk}, dir.path());
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(joinedLines(text.out)[0], c.summary);
        const Json json = parseJson(d88list({"--json", disk}, dir.path()).out);
        EXPECT_EQ(json["format"], 3);
        EXPECT_EQ(json["summary"], c.summary);
        for (std::size_t row = 0; row < 3; ++row) {
            const Json& cut = json["cuts"][row];
            EXPECT_EQ(cut["verdict"], c.verdicts[row]) << row;
            std::size_t layout = 0;
            for (const Json& warning : cut["warnings"]) layout += warning["kind"] == "layout";
            EXPECT_EQ(layout, c.layoutWarnings[row]) << row;
        }
        expectQuorbelAgrees(disk, json["cuts"]);
    }

    // OP's run on the cut disk: the records it read, all of track 48 and two
    // of track 49; the file ends before the third's record, which gave nothing.
    const std::string cut =
        dir.put("cut.d88", cutTo(standardDisk(40).build(), trackStart(48) + 7 * 1040));
    const Json op = parseJson(d88list({"--json", cut}, dir.path()).out)["cuts"][0];
    Json sectors = Json::array();
    for (int k = 0; k < 7; ++k) {
        sectors.push_back({{"track", 48 + k / 5}, {"index", k % 5}, {"bytes", 1024}});
    }
    EXPECT_EQ(op["sectors"], sectors);
    EXPECT_EQ(op["verdictText"], "7 of 12 sectors on the disk, the rest zero bytes");
    EXPECT_TRUE(contains(d88list({cut}, dir.path()).out,
                         "  OP: incomplete: 7 of 12 sectors on the disk, the rest zero bytes; "));

    // Past R 5 of each side the run goes on to the next: R 6 to 8 are in no file.
    const std::string eight = dir.put("eight.d88", standardDisk(77, 8).build());
    const Json ed = parseJson(d88list({"--json", eight}, dir.path()).out)["cuts"][2];
    EXPECT_EQ(ed["warnings"][0],
              Json::parse(R"({"kind": "layout", "track": 56, "n": 3, "firstR": 1, "lastR": 8,
                  "text": "this disk has sectors R 1 to 8 on each side; quorbel takes R 1 to 5 and goes on to the next side, so R 6 to 8 are not in ED"})"));
    EXPECT_EQ(ed["warnings"][1]["track"], 57);
    const std::string listing = d88list({eight}, dir.path()).out;
    EXPECT_TRUE(contains(
        listing,
        "      warning: this disk has sectors R 1 to 8 on each side; quorbel takes R 1 to 5 and "
        "goes on to\n        the next side, so R 6 to 8 are not in OP\n  CB:"))
        << listing;
}
