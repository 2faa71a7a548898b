// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What d88list says of a disk cut short inside a record, of a zeroed track
// entry between present tracks, and how the map puts both heads of a
// cylinder on one row: the same facts in the text, the map and the JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "D88ListSupport.h"

namespace {

// Where track `track` of standardDisk() starts when the tracks before it are whole.
constexpr std::size_t trackStart(int track) {
    return 688 + static_cast<std::size_t>(track) * 5 * (16 + 1024);
}

Bytes cutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// `text` with each run of white space, a line's wrap among them, as one space.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (space && !out.empty() && out.back() == ' ') continue;
        out += space ? ' ' : c;
    }
    return out;
}

// The text holds `part`, wherever its lines wrap.
bool says(const std::string& text, const std::string& part) {
    return contains(squeezed(text), squeezed(part));
}

// The line of `text` that starts with `start`, or "".
std::string lineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text)) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "";
}

}  // namespace

// The file ends 512 bytes into the data of OP's sixth sector, R 1 of track
// 49: that record is short wherever it shows, and the tracks after it lie
// beyond the file.
TEST(D88ListCutAndGapToolTest, ARecordCutByTheFilesEndIsShort) {
    TempDir dir;
    const std::size_t size = trackStart(49) + 16 + 512;
    dir.put("disk.d88", cutTo(standardDisk(40).build(), size));

    const RunResult text = d88list({"disk.d88"}, dir.path());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(says(text.out, "disk size 416688, cut short: " + std::to_string(size) +
                                   " of 416688 bytes in the file"))
        << text.out;
    EXPECT_TRUE(says(text.out, "  track 49 at offset " + std::to_string(trackStart(49)) +
                                   ": 24 1 1 3 [cut by the file's end: 512 of 1024 bytes] "
                                   "(the file ends inside this track)\n"))
        << text.out;
    EXPECT_TRUE(contains(text.out, "  tracks 50 to 79: beyond the end of the file\n"));

    const RunResult japanese = d88list({"--lang", "ja", "disk.d88"}, dir.path());
    EXPECT_TRUE(says(japanese.out, "途中で切れています。ファイルにあるのは 416688 バイト中 " +
                                       std::to_string(size) + " バイトです"))
        << japanese.out;
    EXPECT_TRUE(
        says(japanese.out, "24 1 1 3 [ファイルの終わりで切れています: 1024 バイト中 512 バイト]"))
        << japanese.out;

    // OP read part of the record: a marked record of OP's. The cylinders
    // beyond the file say so on both heads.
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_EQ(map.status, 0);
    EXPECT_TRUE(contains(map.out, "\n  24 OOOOO  o\n")) << map.out;
    EXPECT_TRUE(
        contains(map.out, "\n  25 beyond the end of the file  beyond the end of the file\n"));

    const Json json = parseJson(d88list({"--json", "disk.d88"}, dir.path()).out);
    ASSERT_TRUE(json.is_object());
    const Json& image = json["images"][0];
    EXPECT_EQ(image["cutShort"], true);
    EXPECT_EQ(image["bytesInFile"], size);
    const Json& tracks = image["tracks"];
    ASSERT_EQ(tracks.size(), 80u);
    ASSERT_EQ(tracks[49]["sectors"].size(), 1u);
    EXPECT_EQ(tracks[49]["sectors"][0]["dataSize"], 1024);
    EXPECT_EQ(tracks[49]["sectors"][0].value("bytesInFile", -1), 512);
    EXPECT_EQ(tracks[49]["beyondFile"], false);
    for (const Json& sector : tracks[48]["sectors"]) EXPECT_FALSE(sector.contains("bytesInFile"));
    EXPECT_EQ(tracks[50]["beyondFile"], true);
    EXPECT_EQ(tracks[50]["sectors"], Json::array());
    EXPECT_EQ(json["cuts"][0]["verdict"], "incomplete");

    // A whole file is no image cut short.
    dir.put("whole.d88", standardDisk(40).build());
    const Json whole = parseJson(d88list({"--json", "whole.d88"}, dir.path()).out);
    EXPECT_EQ(whole["images"][0]["cutShort"], false);
    EXPECT_EQ(whole["images"][0]["tracks"][50]["beyondFile"], false);
}

// A record cut by the file's end that no run reads is an `s` cell.
TEST(D88ListCutAndGapToolTest, ACutRecordThatNoRunReadsIsAShortCell) {
    TempDir dir;
    dir.put("disk.d88", cutTo(standardDisk(40).build(), trackStart(10) + 2 * 1040 + 16 + 100));
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_EQ(map.status, 0);
    EXPECT_TRUE(contains(map.out, "\n   5 ..s    beyond the end of the file\n")) << map.out;
    const RunResult text = d88list({"disk.d88"}, dir.path());
    EXPECT_TRUE(says(text.out,
                     ": 5 0 1-2 3 (2 x 1024 bytes), 5 0 3 3 [cut by the file's "
                     "end: 100 of 1024 bytes]"))
        << text.out;
}

// Track 49's entry is 0 between present tracks: a gap, listed as one. An
// entry of 0 before the first present track, and those after the last, are
// no gap.
TEST(D88ListCutAndGapToolTest, AZeroedTrackEntryBetweenPresentTracksIsAGap) {
    TempDir dir;
    dir.put("disk.d88", standardDisk(40).trackOffset(0, 0).trackOffset(49, 0).build());

    const RunResult text = d88list({"disk.d88"}, dir.path());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "  track 49: no track (offset 0)\n  track 50 at offset "))
        << text.out;
    EXPECT_EQ(lineStarting(text.out, "  track 0"), "");
    EXPECT_EQ(lineStarting(text.out, "  track 1 at offset ").empty(), false);
    EXPECT_TRUE(
        contains(d88list({"--lang", "ja", "disk.d88"}, dir.path()).out, "トラックなし (位置 0)"));

    const Json json = parseJson(d88list({"--json", "disk.d88"}, dir.path()).out);
    ASSERT_TRUE(json.is_object());
    const Json& tracks = json["images"][0]["tracks"];
    ASSERT_EQ(tracks.size(), 79u);
    EXPECT_EQ(tracks[0]["index"], 1);
    EXPECT_EQ(tracks[48], Json::parse(R"({"index": 49, "offset": 0, "absent": true})"));
    EXPECT_EQ(tracks[78]["index"], 79);
    EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "no track");

    // Head 1 of cylinder 24 is an empty side; cylinder 0 has head 1 only,
    // in its column.
    const RunResult map = d88list({"--map", "disk.d88"}, dir.path());
    EXPECT_TRUE(contains(map.out, "\n  24 OOOOO\n  25 .....  .....\n")) << map.out;
    EXPECT_TRUE(contains(map.out, "\n   0        .....\n")) << map.out;
}

// Both heads of a cylinder share a row, each side as wide as the image's
// widest track so far: 16 and 18 sectors fit on one row.
TEST(D88ListCutAndGapToolTest, MapRowsHoldBothHeads) {
    TempDir dir;
    dir.put("sixteen.d88", standardDisk(2, 16).build());
    const RunResult sixteen = d88list({"--map", "sixteen.d88"}, dir.path());
    const std::string side16(16, '.');
    EXPECT_TRUE(contains(sixteen.out, "\n   0 " + side16 + "  " + side16 + "\n   1 " + side16 +
                                          "  " + side16 + "\n"))
        << sixteen.out;

    D88ImageBuilder builder;
    for (int track = 0; track < 4; ++track) {
        std::vector<SectorRecord> records;
        const int count = track == 1 ? 16 : 18;
        for (int r = 1; r <= count; ++r) {
            records.push_back(
                sector(static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                       static_cast<std::uint8_t>(r), 1, static_cast<std::uint16_t>(count)));
        }
        builder.track(track, records);
    }
    dir.put("eighteen.d88", builder.build());
    const RunResult eighteen = d88list({"--map", "eighteen.d88"}, dir.path());
    const std::string side18(18, '.');
    EXPECT_TRUE(contains(eighteen.out, "\n   0 " + side18 + "  " + side16 + "\n   1 " + side18 +
                                           "  " + side18 + "\n"))
        << eighteen.out;
    EXPECT_TRUE(contains(eighteen.out, "map: one row per cylinder (C), head 0 then head 1"));
}
