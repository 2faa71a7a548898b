// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The d88list program: the exact text listing of a small multi-image file,
// how names and paths are shown, its options, and its errors.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "D88ListSupport.h"
#include "ListedHashes.h"
#include "d88/D88Format.h"
#include "digest/Dispatch.h"
#include "text/Columns.h"

using namespace d88;  // the format's constants and helpers

namespace {

// Track 3 of the first image: one record of each kind that the listing names.
std::vector<SectorRecord> oddRecords() {
    std::vector<SectorRecord> records;
    for (std::uint8_t r = 1; r <= 6; ++r) records.push_back(sector(1, 1, r, 3, 6));
    records[0] = sector(1, 1, 1, 3, 6, 512);
    records[1].deleted = 0x10;
    records[1].density = 0x40;
    records[1].status = 0xB0;
    records[2].status = 0x42;
    records[3].deleted = 0x01;
    records[3].status = 0xA0;
    records[4].sectorCount = 0;  // at position 4: it does not end the track
    records[5].density = 0x01;
    return records;
}

TEST(D88ListToolTest, ListsEveryImageTrackAndRecord) {
    TempDir dir;
    const Bytes first = D88ImageBuilder()
                            .name("ALPHA")
                            .mediaType(0x20)
                            .writeProtect(0x10)
                            .track(0, {sector(0, 0, 1, 1, 2), sector(0, 0, 2, 1, 2)})
                            .track(3, oddRecords())
                            .track(5, {sector(2, 0, 1, 0, 4), sector(2, 0, 1, 0, 4),
                                       sector(2, 0, 1, 0, 4), sector(2, 0, 2, 0, 4)})
                            .build();
    const Bytes second = D88ImageBuilder().name("Q\"B\\").mediaType(0x55).writeProtect(1).build();
    // The third image is cut inside the third record of its track 1.
    const Bytes third = standardDisk(2).name("CUT").build();
    const std::size_t cutAt = kDiskHeaderSize + 5200 + 2 * 1040 + 500;
    Bytes file = concat({first, second, third});
    file.resize(first.size() + second.size() + cutAt);

    const RunResult result = d88list({dir.put("disk.d88", file)}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string at2 = std::to_string(first.size() + second.size());
    auto offset = [&](std::size_t within) {
        return std::to_string(first.size() + second.size() + within);
    };
    // Records that differ only in R, counting up, are one entry; lines
    // wrap before 100 columns.
    const std::string hint =
        "      this image's tracks hold 2 sectors of 256 bytes (N 1, R 1-2); quorbel reads "
        "1024-byte sectors\n"
        "      (N 3), R 1 to 5\n";
    const std::string tracks =
        "  track 0 at offset 688: 0 0 1-2 1 (2 x 256 bytes)\n"
        "  tracks 1 to 2: no track (offset 0)\n"
        "  track 3 at offset 1232: 1 1 1 3 [512 bytes], 1 1 2 3 [deleted, FM, data CRC error],\n"
        "    1 1 3 3 [status 0x42], 1 1 4 3 [deleted mark 0x01, ID CRC error], 1 1 5 3 [count 0],\n"
        "    1 1 6 3 [density 0x01]\n"
        "  track 4: no track (offset 0)\n"
        "  track 5 at offset 6960: 2 0 1 0 x3, 2 0 2 0\n";
    EXPECT_EQ(
        result.out,
        "Nothing to write: this disk has 256-byte sectors (2 per track); quorbel needs 1024-byte "
        "sectors R 1\n    to 5.\n"
        "file \"" +
            dir.file("disk.d88") + "\", " + std::to_string(file.size()) +
            " bytes\n"
            "cuts from image 0, sectors R 1 to 5 on each side:\n"
            "  OP: not written: sector 24 0 1 3 (track 48): image 0 has no track 48\n" +
            hint + "  CB: not written: sector 4 0 4 3 (track 8): image 0 has no track 8\n" + hint +
            "  ED: not written: sector 28 0 1 3 (track 56): image 0 has no track 56\n" + hint +
            "images: 3\n"
            "image 0 at offset 0: name \"ALPHA\", media 2HD (0x20), write-protected, disk "
            "size 7536, all in the\n"
            "    file\n" +
            tracks + hashLines(file, 0, first.size()) +
            "image 1 at offset 7536: name \"Q\\\"B\\\\\", media type 0x55, write-protect "
            "flag 0x01, disk size 688, all\n"
            "    in the file\n" +
            hashLines(file, first.size(), second.size()) + "image 2 at offset " + at2 +
            ": name \"CUT\", media 2D (0x00), disk size 21488, cut short: " +
            std::to_string(cutAt) + " of 21488 bytes\n    in the file\n" + "  track 0 at offset " +
            offset(688) + ": 0 0 1-5 3 (5 x 1024 bytes)\n" + "  track 1 at offset " +
            offset(688 + 5200) +
            ": 0 1 1-2 3 (2 x 1024 bytes),\n"
            "    0 1 3 3 [cut by the file's end: 484 of 1024 bytes] (the file ends inside this "
            "track)\n"
            "  tracks 2 to 3: beyond the end of the file\n" +
            hashLines(file, first.size() + second.size(), third.size()) +
            "the cuts of each image: quorbel disk.0.d88 for image 0 to quorbel disk.2.d88 for "
            "image 2, after\n    d88split; d88list --image N shows them\n");
    for (const std::string& line : lines(result.out)) EXPECT_LE(line.size(), 100u) << line;
    // The write-protect byte as it is, and a track that the file's end cuts
    // short is no track cut by the record limit.
    const Json json = parseJson(d88list({"--json", dir.file("disk.d88")}, dir.path()).out);
    EXPECT_EQ(json["images"][1]["writeProtect"], 1);
    EXPECT_EQ(json["images"][0]["writeProtect"], 0x10);
    EXPECT_EQ(json["images"][2]["tracks"][1]["end"], "file end");
    EXPECT_TRUE(readableText(result.out));
}

// Each media type and sector status that a D88 writer sets is named by
// its own name.
TEST(D88ListToolTest, CodesAreNamedInWords) {
    TempDir dir;
    std::vector<SectorRecord> marked;
    const std::uint8_t statuses[] = {0x10, 0xA0, 0xB0, 0xE0, 0xF0};
    for (std::uint8_t r = 1; r <= 5; ++r) {
        marked.push_back(sector(0, 0, r, 1, 5));
        marked.back().status = statuses[r - 1];
    }
    std::vector<Bytes> images;
    for (const unsigned type : {0x00u, 0x10u, 0x20u, 0x30u, 0x40u}) {
        images.push_back(
            D88ImageBuilder().mediaType(static_cast<std::uint8_t>(type)).track(0, marked).build());
    }
    const std::string disk = dir.put("disk.d88", concat(images));
    const RunResult text = d88list({disk}, dir.path());
    ASSERT_EQ(text.status, 0);
    std::string joined;
    for (const std::string& line : joinedLines(text.out)) joined += line + "\n";
    const char* const media[] = {"2D (0x00)", "2DD (0x10)", "2HD (0x20)", "1D (0x30)",
                                 "1DD (0x40)"};
    for (const char* name : media) {
        EXPECT_NE(joined.find(std::string("\", media ") + name + ", disk size"), std::string::npos)
            << name << "\n"
            << joined;
    }
    EXPECT_NE(joined.find(": 0 0 1 1 [deleted data], 0 0 2 1 [ID CRC error], 0 0 3 1 [data CRC "
                          "error], 0 0 4 1 [no address mark], 0 0 5 1 [no data mark]\n"),
              std::string::npos)
        << joined;
    const Json json = parseJson(d88list({"--json", disk}, dir.path()).out);
    const char* const names[] = {"2D", "2DD", "2HD", "1D", "1DD"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(json["images"][i]["mediaName"], names[i]);
}

// The remark on a disk size says what really follows it: the chain ends
// only where it does.
TEST(D88ListToolTest, RemarksOnDiskSizesThatBreakTheChain) {
    TempDir dir;
    // The second header starts at 16; its diskSize, in the first header's
    // track table, leads to the end of the file.
    Bytes overlapping = concat({D88ImageBuilder().diskSize(16).build(), Bytes(16, 0)});
    putLe32(overlapping, 16 + kDiskSizeOffset, 688);
    // The second image's negative size leads back to the first image's track.
    const Bytes backwards =
        concat({standardDisk(1).build(),
                D88ImageBuilder().diskSize(static_cast<std::uint32_t>(-688)).build()});
    // The largest offset a chain can reach, 0x7FFFFFFF, is still in reach.
    Bytes reaching = standardDisk(1).build();
    putLe32(reaching, kDiskSizeOffset, 0x7FFFFFFF);
    struct Case {
        const char* what;
        Bytes file;
        const char* images;
        std::vector<std::string> remarks;  // the lines after the first image line
        bool chainEnds;                    // a remark says that the chain ends
    } cases[] = {
        {"a disk size of 0",
         D88ImageBuilder().name("Z").diskSize(0).build(),
         "images: 64",
         {"  remark: disk size 0: every later image starts at this same header",
          "images 1 to 63: the same header as image 0 (disk size 0)"},
         false},
        {"a disk size below the header",
         overlapping,
         "images: 2",
         {"  remark: the next image starts inside this header, at offset 16"},
         false},
        {"a negative disk size at the end",
         D88ImageBuilder().diskSize(0x80000000u).build(),
         "images: 1",
         {"  remark: the chain ends here: the next image would start at offset -2147483648, out "
          "of reach"},
         true},
        {"a negative disk size that points back", backwards, "images: 3", {}, false},
        {"a disk size that reaches offset 0x7FFFFFFF at the end", reaching, "images: 1", {}, false},
        {"a disk size that passes offset 0x7FFFFFFF at the end",
         concat({D88ImageBuilder().build(), reaching}),
         "images: 2",
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = d88list({dir.put("disk.d88", c.file)}, dir.path());
        ASSERT_EQ(result.status, 0);
        const std::vector<std::string> all = withoutHashLines(joinedLines(result.out));
        const auto images = std::find(all.begin(), all.end(), c.images);
        ASSERT_NE(images, all.end()) << result.out;
        ASSERT_GT(all.end() - images, 1 + static_cast<std::ptrdiff_t>(c.remarks.size()));
        // A disk size below the header's own 688 bytes is never "all in the file".
        const std::string& line = images[1];
        const std::size_t size = line.find("disk size ");
        ASSERT_NE(size, std::string::npos) << line;
        const long long diskSize = std::stoll(line.substr(size + 10));
        EXPECT_EQ(line.find("all in the file") != std::string::npos,
                  diskSize >= 688 && line.find("cut short") == std::string::npos)
            << line;
        EXPECT_EQ(line.find("below its own header") != std::string::npos, diskSize < 688) << line;
        EXPECT_EQ(std::vector<std::string>(
                      images + 2, images + 2 + static_cast<std::ptrdiff_t>(c.remarks.size())),
                  c.remarks);
        EXPECT_EQ(result.out.find("chain ends") != std::string::npos, c.chainEnds);
    }
    // The image that the negative size leads to is image 1's next.
    const RunResult back = d88list({dir.put("back.d88", backwards)}, dir.path());
    std::string backText;
    for (const std::string& line : withoutHashLines(lines(back.out))) backText += line + "\n";
    EXPECT_NE(backText.find("  remark: the disk size is negative: the next image starts back at "
                            "offset 10400\nimage 2 at offset 10400: "),
              std::string::npos)
        << back.out;
}

TEST(D88ListToolTest, UnformattedTracksCollapseAndEndlessOnesAreCut) {
    TempDir dir;
    // 1100 zero-filled headers: each claims a count of 0 and no data.
    const Bytes zeros =
        D88ImageBuilder().track(2, {sector(0, 0, 0, 0, 0, 0)}).trailer(Bytes(1100 * 16, 0)).build();
    const RunResult unformatted = d88list({dir.put("disk.d88", zeros)}, dir.path());
    ASSERT_EQ(unformatted.status, 0);
    EXPECT_NE(unformatted.out.find("  track 2 at offset 688: unformatted, 1024 headers of sector "
                                   "count 0 and no data, ... (cut after\n    1024 records)\n"),
              std::string::npos)
        << unformatted.out;
    const Json json = parseJson(d88list({"--json", dir.file("disk.d88")}, dir.path()).out);
    EXPECT_EQ(json["images"][0]["tracks"][0]["unformatted"], true);
    EXPECT_EQ(json["images"][0]["tracks"][0]["end"], "cut");

    // Headers with data that never end the track: cut, and never called unformatted.
    std::vector<SectorRecord> endless(1100, sector(0, 0, 1, 0, 0));
    const RunResult cut =
        d88list({dir.put("endless.d88", D88ImageBuilder().track(0, endless).build())}, dir.path());
    EXPECT_NE(cut.out.find("  track 0 at offset 688: 0 0 1 0 [count 0] x1024, ... (cut after 1024 "
                           "records)\n"),
              std::string::npos)
        << cut.out;
}

// Records that differ in anything but R are never one entry: not in status,
// data size or density, and identical IDs only where all else is equal.
TEST(D88ListToolTest, RecordsThatDifferAreNeverCollapsed) {
    TempDir dir;
    std::vector<SectorRecord> records = {
        sector(0, 0, 1, 3, 13),       sector(0, 0, 2, 3, 13),      sector(0, 0, 3, 3, 13),
        sector(0, 0, 4, 3, 13, 1000), sector(0, 0, 5, 3, 13),      sector(0, 0, 6, 3, 13),
        sector(0, 0, 7, 3, 13),       sector(0, 0, 7, 3, 13),      sector(0, 0, 7, 3, 13),
        sector(0, 0, 8, 3, 13),       sector(0, 0, 8, 3, 13, 512), sector(0, 0, 9, 3, 13),
        sector(0, 0, 9, 3, 13)};
    records[1].status = 0xB0;
    records[5].density = 0x40;
    records[8].status = 0x01;
    records[12].density = 0x40;  // one ID, FM after MFM
    const RunResult result =
        d88list({dir.put("disk.d88", D88ImageBuilder().track(0, records).build())}, dir.path());
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("  track 0 at offset 688: 0 0 1 3, 0 0 2 3 [data CRC error], "
                              "0 0 3 3, 0 0 4 3 [1000 bytes], 0 0 5 3,\n"
                              "    0 0 6 3 [FM], 0 0 7 3 x2, 0 0 7 3 [status 0x01], 0 0 8 3, "
                              "0 0 8 3 [512 bytes], 0 0 9 3,\n"
                              "    0 0 9 3 [FM]\n"),
              std::string::npos)
        << result.out;
}

// Disk names decode as Shift-JIS; a byte that does not decode, '"', '\' and
// control characters are escaped, so one shown text has one reading.
TEST(D88ListToolTest, NamesDecodeAsShiftJisAndEscapeTheRest) {
    TempDir dir;
    const struct {
        const char* what;
        const char* stored;
        const char* text;
        const char* json;
    } cases[] = {
        {"ASCII", "GAME DISK 1", "GAME DISK 1", "GAME DISK 1"},
        {"half-width katakana", "\xB1\xB2\xB3 \xDF", "ｱｲｳ ﾟ", "ｱｲｳ ﾟ"},
        {"kanji and kana", "\x8A\xBF\x8E\x9A\x82\xA0", "漢字あ", "漢字あ"},
        {"NEC special and IBM extension", "\x87\x40\xFA\x40\xED\x40", "①ⅰ纊", "①ⅰ纊"},
        {"a lead byte with a bad trail",
         "A\x81\x20"
         "B",
         "A\\x81 B", "A\xEF\xBF\xBD B"},
        {"a lone lead byte at the end", "AB\x82", "AB\\x82", "AB\xEF\xBF\xBD"},
        {"bytes that lead nothing", "\x80\xA0\xFD\xFF", "\\x80\\xA0\\xFD\\xFF",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"the user-defined area", "\xF0\x40", "\\xF0@", "\xEF\xBF\xBD@"},
        {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c"},
        {"control bytes", "\x1B[2J\x7F\x01", "\\x1B[2J\\x7F\\x01", "\\u001B[2J\\u007F\\u0001"},
        {"a unit separator",
         "A\x1F"
         "B",
         "A\\x1FB", "A\\u001FB"},
        {"the last lead bytes of each row block", "\x9F\x40\xFC\x40", "檗髜", "檗髜"},
        {"the last trail byte", "\x81\xFC\x88\xFC", "◯蔭", "◯蔭"},
        {"the invalid pair 81 7F", "\x81\x7F", "\\x81\\x7F", "\xEF\xBF\xBD\\u007F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.put("disk.d88", D88ImageBuilder().name(c.stored).build());
        const RunResult text = d88list({path}, dir.path());
        EXPECT_NE(text.out.find(std::string("name \"") + c.text + "\", media"), std::string::npos)
            << text.out;
        EXPECT_TRUE(readableText(text.out));
        const RunResult json = d88list({"--json", path}, dir.path());
        EXPECT_NE(json.out.find(std::string("\"name\":\"") + c.json + "\""), std::string::npos)
            << json.out;
        const Json document = parseJson(json.out);
        ASSERT_TRUE(document.is_object()) << json.out;
        std::string hex;
        for (const char* p = c.stored; *p != '\0'; ++p) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[static_cast<unsigned char>(*p) >> 4];
            hex += digits[static_cast<unsigned char>(*p) & 15];
        }
        EXPECT_EQ(document["images"][0]["nameBytes"], hex);
    }
}

// Paths show as given where they are UTF-8; any other byte, '"', '\' and
// control characters (C0, DEL, C1) are escaped, in the listing and in the
// messages alike.
TEST(D88ListToolTest, PathsShowAsUtf8WithEscapes) {
    TempDir dir;
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"ゲーム \"1\".d88", "ゲーム \\\"1\\\".d88"},
        {"a\\b.d88", "a\\\\b.d88"},
        {"c0 \x1B]0;x\x07.d88", "c0 \\x1B]0;x\\x07.d88"},
        {"c1 \xC2\x85 del \x7F.d88", "c1 \\xC2\\x85 del \\x7F.d88"},
        {"latin1 \xE9 \xFF.d88", "latin1 \\xE9 \\xFF.d88"},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80.d88",
         "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80.d88"},
        // U+00E9 in 3 bytes, U+0800 in 4.
        {"overlong 3 \xE0\x83\xA9 4 \xF0\x80\xA0\x80.d88",
         "overlong 3 \\xE0\\x83\\xA9 4 \\xF0\\x80\\xA0\\x80.d88"},
        // Characters that would make the path read in another order, or
        // break its line: each byte escaped as a control's.
        {"rlo \xE2\x80\xAEgpj.d88", "rlo \\xE2\\x80\\xAEgpj.d88"},
        {"marks \xD8\x9C \xE2\x80\x8E \xE2\x80\x8F.d88",
         "marks \\xD8\\x9C \\xE2\\x80\\x8E \\xE2\\x80\\x8F.d88"},
        {"embeddings \xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD.d88",
         "embeddings \\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD.d88"},
        {"isolates \xE2\x81\xA6"
         "a\xE2\x81\xA9 \xE2\x81\xA7"
         "b\xE2\x81\xA8.d88",
         "isolates \\xE2\\x81\\xA6a\\xE2\\x81\\xA9 \\xE2\\x81\\xA7b\\xE2\\x81\\xA8.d88"},
        {"separators \xE2\x80\xA8 \xE2\x80\xA9.d88",
         "separators \\xE2\\x80\\xA8 \\xE2\\x80\\xA9.d88"},
        // Their neighbours are shown as they are: U+2027, U+202F, U+206A.
        {"neighbours \xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA.d88",
         "neighbours \xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA.d88"},
    };
    const bool windows = crlfTextStreams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Windows takes no '"', '\', control bytes or bytes that are no UTF-8 in a name.
        if (windows && std::string(c.name).find_first_of("\"\\\x1B\x7F\xC2\xE9\xC0\xE0\xF0") !=
                           std::string::npos) {
            continue;
        }
        const std::string path = dir.put(c.name, standardDisk(1).build());
        const RunResult listed = d88list({c.name}, dir.path());
        ASSERT_EQ(listed.status, 0);
        ASSERT_FALSE(listed.out.empty());
        EXPECT_EQ(lines(listed.out)[1], std::string("file \"") + c.shown + "\", 11088 bytes");
        EXPECT_TRUE(readableText(listed.out));
        const RunResult json = d88list({"--json", c.name}, dir.path());
        const Json document = parseJson(json.out);
        ASSERT_TRUE(document.is_object()) << json.out;
        // A path that is not UTF-8 also comes as its bytes, so that a script
        // can find the file again.
        std::string hex;
        for (const char* p = c.name; *p != '\0'; ++p) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[static_cast<unsigned char>(*p) >> 4];
            hex += digits[static_cast<unsigned char>(*p) & 15];
        }
        if (std::string(c.name).find_first_of("\xC0\xE0\xE9\xED\xF0\xFF") != std::string::npos) {
            EXPECT_EQ(document["pathBytes"], hex);
        } else {
            EXPECT_FALSE(document.contains("pathBytes"));
            // The JSON keeps the real path, with the characters that the
            // text escapes written as \uNNNN.
            EXPECT_EQ(document["file"], c.name);
            EXPECT_TRUE(readableText(json.out)) << json.out;
        }

        const std::string missing = std::string("missing ") + c.name;
        const RunResult refused = d88list({missing}, dir.path());
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, std::string("d88list: cannot open missing ") + c.shown + ": " +
                                   std::strerror(ENOENT) + "\n");
        EXPECT_TRUE(readableText(refused.err));
    }
    // In the JSON the escapes are the characters' own, as \uNNNN.
    const RunResult json = d88list({"--json", "rlo \xE2\x80\xAEgpj.d88"}, dir.path());
    EXPECT_NE(json.out.find("\"file\":\"rlo \\u202Egpj.d88\""), std::string::npos) << json.out;
    const RunResult separators =
        d88list({"--json", "separators \xE2\x80\xA8 \xE2\x80\xA9.d88"}, dir.path());
    EXPECT_NE(separators.out.find("\"file\":\"separators \\u2028 \\u2029.d88\""), std::string::npos)
        << separators.out;
}

// Every path of the digests lists the same hashes: the machine's best,
// the CPU's code on one thread, and the portable code, which
// QUORBEL_DIGEST=portable chooses. Natively, strace shows the worker
// threads start for images of this size, and not on the portable path.
TEST(D88ListToolTest, EveryDigestPathListsTheSameHashes) {
    TempDir dir;
    Bytes chain = standardDisk().name("FIRST").build();
    const Bytes second = standardDisk(80).name("SECOND").writeProtect(0x10).build();
    chain.insert(chain.end(), second.begin(), second.end());
    dir.put("chain.d88", chain);
    const RunResult best = runProgram(d88listPath(), {"chain.d88"}, dir.path());
    ASSERT_EQ(best.status, 0) << best.err;
    for (const char* setting : {"portable", "one-thread"}) {
        RunOptions options;
        options.env = {{"QUORBEL_DIGEST", setting}};
        const RunResult other = runProgram(d88listPath(), {"chain.d88"}, dir.path(), options);
        ASSERT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(other.out, best.out) << setting;
    }
    EXPECT_NE(best.out.find(hashLines(chain, 0, chain.size() - second.size())), std::string::npos)
        << best.out;
    EXPECT_NE(best.out.find(hashLines(chain, chain.size() - second.size(), second.size())),
              std::string::npos)
        << best.out;

#ifdef QUORBEL_SANITIZED
    GTEST_SKIP() << "the threads are counted with strace, under which the leak checker cannot run";
#endif
    if (!testLauncher().empty() || access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "the threads are counted with strace, natively";
    }
    const auto threadsStarted = [&](const char* setting) {
        RunOptions options;
        if (setting != nullptr) options.env = {{"QUORBEL_DIGEST", setting}};
        const RunResult traced = runProgram("/usr/bin/strace",
                                            {"-f", "-e", "trace=clone,clone3", "-o",
                                             dir.file("trace.log"), d88listPath(), "chain.d88"},
                                            dir.path(), options);
        EXPECT_EQ(traced.status, 0) << traced.err;
        const Bytes trace = readFile(dir.file("trace.log"));
        return std::string(trace.begin(), trace.end()).find("clone") != std::string::npos;
    };
    EXPECT_FALSE(threadsStarted("portable"));
    EXPECT_FALSE(threadsStarted("one-thread"));
    if (digest::machinePath().threadsFrom >= 0) {
        EXPECT_TRUE(threadsStarted(nullptr));
    }
}

// However long a path, whatever the width of its characters, and however
// wide a name, no line passes 100 columns as a terminal counts them.
TEST(D88ListToolTest, LinesStayWithin100Columns) {
    const struct {
        const char* what;
        const char* unit;  // a folder of these, and a file of the same name in it
        int count;
    } paths[] = {
        {"ASCII", "disk", 60},
        {"kana", "ゲーム", 20},
        {"kanji", "漢字", 30},
        {"ambiguous symbols", "★○①αβ─│", 12},
        {"emoji", "💾", 60},
        {"emoji shown as emoji by U+FE0F", "\xE2\x9D\xA4\xEF\xB8\x8F", 40},
        {"combining marks", "e\xCC\x81", 80},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.what);
        TempDir dir;
        std::string folder;
        for (int i = 0; i < p.count; ++i) folder += p.unit;
        ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
        const std::string name = folder + "/" + folder + ".d88";
        // Sixteen bytes of Shift-JIS kanji, and sixteen bytes that all escape.
        for (const char* stored :
             {"\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A\x8A\xBF\x8E\x9A",
              "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"}) {
            dir.put(name, concat({standardDisk(2).name(stored).build(), Bytes(100, 1)}));
            for (const char* view : {"", "--map"}) {
                std::vector<std::string> args = {name};
                if (*view != '\0') args.insert(args.begin(), view);
                const RunResult result = d88list(args, dir.path());
                ASSERT_EQ(result.status, 0) << result.err;
                for (const std::string& line : lines(result.out)) {
                    EXPECT_LE(text::columnsOf(line.data(), line.size()), 100u) << line;
                }
                // The path is all there, broken across lines.
                std::string joined;
                for (const std::string& line : lines(result.out)) {
                    joined += line.rfind("    ", 0) == 0 ? line.substr(4) : line;
                }
                EXPECT_NE(joined.find(name), std::string::npos);
            }
        }
    }
}

TEST(D88ListToolTest, OptionsAndUsageErrors) {
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk(1).build());
    const std::string usage =
        "Usage: d88list [--json | --map] [--lang en|ja] [--dat catalogue]... [--image N] d88file\n"
        "       d88list --summary [--json] [--lang en|ja] [--dat catalogue]... path...\n"
        "Try 'd88list --help'.\n";
    std::vector<std::string> nineCatalogues;
    for (int k = 0; k < 9; ++k) nineCatalogues.insert(nineCatalogues.end(), {"--dat", "c.xml"});
    nineCatalogues.push_back(disk);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "d88list: missing file name"},
        {{"--json"}, "d88list: missing file name"},
        {{disk, disk}, "d88list: more than one file"},
        {{"--json", "--json", disk}, "d88list: unknown option '--json'"},
        {{"--jsn", "x"}, "d88list: unknown option '--jsn'"},
        {{"-x", disk}, "d88list: unknown option '-x'"},
        {{"--help", disk}, "d88list: unknown option '--help'"},
        {{"--version", disk}, "d88list: unknown option '--version'"},
        {{"--map", "--json", disk}, "d88list: --json and --map cannot be given together"},
        {{"--lang"}, "d88list: --lang needs en or ja"},
        {{"--lang", "fr", disk}, "d88list: unknown language 'fr'"},
        {{"--lang", "en", "--lang", "ja", disk}, "d88list: unknown option '--lang'"},
        {{disk, "--dat"}, "d88list: --dat needs a catalogue file"},
        {nineCatalogues, "d88list: too many catalogues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
        const RunResult result = d88list(c.args, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message + "\n" + usage);
    }

    const RunResult help = d88list({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: d88list [--json | --map] [--lang en|ja] [--dat catalogue]... "
                             "[--image N] d88file\n"
                             "       d88list --summary [--json] [--lang en|ja] [--dat "
                             "catalogue]... path...\n"
                             "       d88list --help | --version\n",
                             0),
              0u);
    for (const char* option :
         {"--json", "--map", "--lang", "--dat", "--image", "--summary", "--help", "--version"}) {
        EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }

    const RunResult version = d88list({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "d88list " QUORBEL_VERSION "\n");

    // Help or version that cannot be written is a failure, with its reason.
    const struct {
        const char* option;
        const char* message;
    } unwritable[] = {{"--help", "d88list: cannot write the help: "},
                      {"--version", "d88list: cannot write the version: "}};
    for (const auto& u : unwritable) {
        SCOPED_TRACE(u.option);
        RunOptions full;
        full.stdoutPath = "/dev/full";
        const RunResult unwritten = runProgram(d88listPath(), {u.option}, dir.path(), full);
        EXPECT_EQ(unwritten.status, 1);
        EXPECT_EQ(unwritten.err, u.message + std::string(std::strerror(ENOSPC)) + "\n");
    }

    // After "--" a name that starts with a dash is a file.
    dir.put("-x.d88", standardDisk(1).build());
    const RunResult dashed = d88list({"--", "-x.d88"}, dir.path());
    ASSERT_EQ(dashed.status, 0);
    EXPECT_EQ(lines(dashed.out)[1], "file \"-x.d88\", 11088 bytes");
    const RunResult jsonDashed = d88list({"--json", "--", "-x.d88"}, dir.path());
    EXPECT_EQ(parseJson(jsonDashed.out)["file"], "-x.d88");

    // A lone dash is a file's name, not an option (nor standard input).
    dir.put("-", standardDisk(1).build());
    const RunResult dash = d88list({"-"}, dir.path());
    ASSERT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(lines(dash.out)[1], "file \"-\", 11088 bytes");
}

TEST(D88ListToolTest, FilesWithoutImagesListTheirCutsAsMissing) {
    TempDir dir;
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {Bytes{}, "the file is empty: it holds no 688-byte disk header"},
        // One byte is no empty file.
        {Bytes(1, 0x11), "bytes 0 to 0 are too few for a 688-byte disk header and are not read"},
        {Bytes(687, 0x11),
         "bytes 0 to 686 are too few for a 688-byte disk header and are not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.size());
        const RunResult none = d88list({dir.put("empty.d88", c.file)}, dir.path());
        EXPECT_EQ(none.status, 0);
        EXPECT_EQ(none.err, "");
        EXPECT_EQ(none.out,
                  "Nothing to write: the file holds no disk image.\n"
                  "file \"" +
                      dir.file("empty.d88") + "\", " + std::to_string(c.file.size()) +
                      " bytes\n"
                      "this does not look like a D88 file:\n  " +
                      c.reason +
                      "\n"
                      "cuts from image 0, sectors R 1 to 5 on each side:\n"
                      "  OP: not written: the file holds no image\n"
                      "  CB: not written: the file holds no image\n"
                      "  ED: not written: the file holds no image\n"
                      "images: 0\n");
        const Json json = parseJson(d88list({"--json", dir.file("empty.d88")}, dir.path()).out);
        EXPECT_EQ(json["looksLikeD88"], false);
        EXPECT_EQ(json["remarks"], Json::array({c.reason}));
    }
    // The one byte after an image's last is said as such.
    const RunResult after =
        d88list({dir.put("after.d88", concat({standardDisk(1).build(), Bytes(1, 0)}))}, dir.path());
    EXPECT_EQ(lines(after.out).back(),
              "remark: bytes 11088 to 11088 are too few for a 688-byte disk header and are not "
              "read");
}

// What cannot be opened gives its reason in words: a directory, a missing
// file, and anything that is no file to read (a FIFO without a writer, which
// must not hold the program, and a character device).
TEST(D88ListToolTest, OpenFailuresGiveTheirReasons) {
    TempDir dir;
    const bool windows = crlfTextStreams();
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {{dir.path(), std::strerror(EISDIR)},
                               {dir.file("missing.d88"), std::strerror(ENOENT)}};
    if (!windows) {
        const std::string fifo = dir.file("fifo.d88");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        cases.push_back({fifo, "not a regular file or block device"});
        cases.push_back({"/dev/zero", "not a regular file or block device"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const char* form : {"", "--json"}) {
            std::vector<std::string> args = {c.path};
            if (*form != '\0') args.insert(args.begin(), form);
            const auto start = std::chrono::steady_clock::now();
            const RunResult result = d88list(args, dir.path());
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "d88list: cannot open " + c.path + ": " + c.reason + "\n");
        }
    }
}

// Every read of the D88 file fails in turn, at once or after delivering half
// of its bytes: the listing shows what could be read, never an entry made
// from bytes that were not, and ends with the error and exit status 1.
TEST(D88ListToolTest, ReadErrorsListWhatCouldBeReadThenReport) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const struct {
        const char* what;
        Bytes disk;
    } cases[] = {
        {"the standard disk", standardDisk().build()},
        {"a chain of two images", concat({standardDisk(3).build(), standardDisk(2).build()})},
        {"tracks that span two windows", standardDisk(4, 16).build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir.put("disk.d88", c.disk);
        const RunResult good = d88list({disk}, dir.path());
        ASSERT_EQ(good.status, 0);
        const std::vector<std::string> goodLines = joinedLines(good.out);
        const long reads = preadCount(d88listPath(), {disk}, dir.path());
        ASSERT_GE(reads, 3);
        for (long call = 1; call <= reads; ++call) {
            for (const bool shortFirst : {false, true}) {
                SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
                const RunResult result =
                    runProgram(d88listPath(), {disk}, dir.path(), preadFault(call, shortFirst));
                EXPECT_EQ(result.status, 1);
                const std::string reason = std::string(": ") + std::strerror(EIO) + "\n";
                if (call == 1 && !shortFirst) {  // the first header could not be read
                    EXPECT_EQ(result.out, "");
                    EXPECT_EQ(result.err, "d88list: cannot open " + disk + reason);
                    continue;
                }
                EXPECT_EQ(result.err, "d88list: cannot read " + disk + reason);
                EXPECT_TRUE(listsOnlyWhatWasRead(result.out, goodLines));

                // The JSON document is whole, with the same message.
                const RunResult json = runProgram(d88listPath(), {"--json", disk}, dir.path(),
                                                  preadFault(call, shortFirst));
                EXPECT_EQ(json.status, 1);
                const Json document = parseJson(json.out);
                ASSERT_TRUE(document.is_object()) << json.out;
                EXPECT_EQ(document["errors"], Json::array({"d88list: cannot read " + disk + ": " +
                                                           std::strerror(EIO)}));
                EXPECT_EQ(document["cuts"].size(), 3u);
            }
        }
    }
}

// The file is cut inside the second image's header before each read in
// turn. Below the length the file had at open every byte is there to read,
// so each read that the cut makes short fails: the listing shows only what
// was read, an image whose header is gone when its turn comes lists as
// such, the listing goes on, and it ends with the reason and exit status 1.
TEST(D88ListToolTest, FileThatShrinksWhileListedIsAReadError) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const Bytes first = standardDisk(2).name("FIRST").build();
    const Bytes file = concat(
        {first, standardDisk(1).name("SECOND").build(), standardDisk(1).name("THIRD").build()});
    const std::string disk = dir.put("disk.d88", file);
    const std::vector<std::string> goodLines = joinedLines(d88list({disk}, dir.path()).out);
    // The summary, the file, the cuts, the count, then each image, its
    // tracks and its three lines of hashes, and the commands that cut them.
    ASSERT_EQ(goodLines.size(), 3u + 3u + 1u + 5u + 3u + 3u + 3u * 3u + 1u);
    std::string wanted;
    for (std::size_t i = 1; i < 15; ++i) wanted += goodLines[i] + "\n";
    wanted += "image 1: header could not be read\nimage 2: header could not be read\n";

    // Where the cut comes earlier, open meets a shorter chain; where it comes
    // later, the listing goes on with what the stream had already read.
    const long reads = preadCount(d88listPath(), {disk}, dir.path());
    ASSERT_GE(reads, 3);
    bool sawWanted = false;
    for (long call = 1; call <= reads; ++call) {
        SCOPED_TRACE("shrunk before pread " + std::to_string(call));
        const std::string path = dir.put("disk.d88", file);
        const RunResult result =
            runProgram(d88listPath(), {path}, dir.path(),
                       shrinkBeforePread(call, static_cast<long>(first.size()) + 100));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "d88list: cannot read " + path +
                                  ": the file is shorter than when it was opened\n");
        // The last line names the parts of the chain that open counted,
        // which may be shorter: it is read as the count is.
        std::string listed = result.out;
        const std::size_t parts = listed.find("the cuts of each image: ");
        if (parts != std::string::npos) listed.erase(parts);
        EXPECT_TRUE(listsOnlyWhatWasRead(listed, goodLines));
        std::string joined;
        for (const std::string& line : joinedLines(result.out)) joined += line + "\n";
        sawWanted = sawWanted || joined.find(wanted) == joined.find('\n') + 1;
    }
    EXPECT_TRUE(sawWanted);
}

// The file layer's promises, seen from the program: interrupted calls are
// made again, descriptor 0 is a descriptor like any other, and of two read
// errors the first is the one reported.
TEST(D88ListToolTest, FileLayerRetriesInterruptionsAndKeepsTheFirstError) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const std::string disk =
        dir.put("disk.d88", concat({standardDisk(3).build(), standardDisk(2).build()}));
    const RunResult good = d88list({disk}, dir.path());
    ASSERT_EQ(good.status, 0);

    RunOptions interrupted;
    interrupted.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_EINTR", "1"}};
    const RunResult retried = runProgram(d88listPath(), {disk}, dir.path(), interrupted);
    EXPECT_EQ(retried.status, 0);
    EXPECT_EQ(retried.err, "");
    EXPECT_EQ(retried.out, good.out);

    RunOptions noInput;
    noInput.closeStdin = true;
    const RunResult withoutInput = runProgram(d88listPath(), {disk}, dir.path(), noInput);
    EXPECT_EQ(withoutInput.status, 0);
    EXPECT_EQ(withoutInput.out, good.out);

    RunOptions twoErrors = preadFault(2, false);
    twoErrors.env.emplace_back("QUORBEL_FAIL_PREAD_THEN", std::to_string(ENXIO));
    const RunResult first = runProgram(d88listPath(), {disk}, dir.path(), twoErrors);
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.err, "d88list: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
}

// Each failure keeps the reason of its own call: a read that fails with EIO
// and a listing that cannot be written (ENOSPC, or EINVAL, which is no
// broken pipe on Windows either) report one each. Of the writes of the
// listing, the first that fails gives the reason, wherever it falls.
TEST(D88ListToolTest, ListingThatCannotBeWrittenIsReported) {
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    RunOptions full, refusing;
    full.stdoutPath = "/dev/full";
    refusing.stdoutRefusesWrites = true;
    for (const auto& [options, error] : {std::pair{full, ENOSPC}, std::pair{refusing, EINVAL}}) {
        SCOPED_TRACE(std::strerror(error));
        const RunResult result = runProgram(d88listPath(), {disk}, dir.path(), options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "d88list: cannot write the listing: " + std::string(std::strerror(error)) + "\n");
    }

    if (preloadShim().empty()) return;
    RunOptions both = preadFault(3, false);
    both.stdoutPath = "/dev/full";
    const RunResult two = runProgram(d88listPath(), {disk}, dir.path(), both);
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "d88list: cannot read " + disk + ": " + std::strerror(EIO) +
                           "\nd88list: cannot write the listing: " + std::strerror(ENOSPC) + "\n");

    // The verdicts go out first, then the listing takes a full buffer and
    // the rest: three writes, the last of them the final flush.
    const RunResult good = d88list({disk}, dir.path());
    const std::size_t images = good.out.find("images: 1\n");
    ASSERT_NE(images, std::string::npos);
    const std::size_t verdicts = images + 10;
    const std::size_t before[] = {0, verdicts, verdicts + 4096};
    ASSERT_GT(good.out.size(), verdicts + 4096);
    for (long call = 1; call <= 3; ++call) {
        SCOPED_TRACE("write " + std::to_string(call));
        for (const bool zero : {false, true}) {
            RunOptions failing;
            failing.env = {{"LD_PRELOAD", preloadShim()},
                           {"QUORBEL_FAIL_WRITE", std::to_string(call)}};
            // A write that writes nothing is a failure too, though it sets no errno.
            if (zero) failing.env.emplace_back("QUORBEL_WRITE_ZERO", "1");
            const RunResult failed = runProgram(d88listPath(), {disk}, dir.path(), failing);
            EXPECT_EQ(failed.status, 1);
            EXPECT_EQ(failed.err, "d88list: cannot write the listing: " +
                                      std::string(std::strerror(EIO)) + "\n");
            // What was written before the failure is the listing's start.
            EXPECT_EQ(failed.out, good.out.substr(0, before[call - 1]));
        }
    }

    // Interrupted writes, and writes that take only part of their bytes, are
    // made again until all is out.
    RunOptions interrupted;
    interrupted.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_WRITE_EINTR", "1"}};
    const RunResult retried = runProgram(d88listPath(), {disk}, dir.path(), interrupted);
    EXPECT_EQ(retried.status, 0);
    EXPECT_EQ(retried.err, "");
    EXPECT_EQ(retried.out, good.out);
}

// Runs d88list with standard output a pipe of one page whose reader goes
// away after `bytesRead` bytes (0: before the program starts; more: as
// `head` does once it has read enough), and with SIGPIPE at its default,
// which would end the process: the exit status (-1 for a process ended by
// a signal) and what went to standard error.
RunResult runIntoClosedPipe(const std::vector<std::string>& args, std::size_t bytesRead) {
    std::vector<std::string> words = testLauncher();
    words.push_back(d88listPath());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    // A listing longer than a page then outlasts its reader.
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    if (bytesRead == 0) ::close(out[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        if (bytesRead > 0) ::close(out[0]);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (bytesRead > 0) {
        char c;
        for (std::size_t seen = 0; seen < bytesRead && ::read(out[0], &c, 1) == 1;) ++seen;
        ::close(out[0]);
    }
    RunResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
        result.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A reader of the listing that has gone away ends it quietly: no signal, no
// message, exit status 1; on Windows too, where its C library calls a broken
// pipe EINVAL. The reader goes before the first write, or after the first
// 200 bytes of a listing of several pages, in every view.
TEST(D88ListToolTest, ReaderThatHasGoneEndsTheListingQuietly) {
    TempDir dir;
    const std::string disk =
        dir.put("disk.d88", concat(std::vector<Bytes>(4, standardDisk().build())));
    for (const char* view : {"", "--json", "--map"}) {
        for (const std::size_t bytesRead : {0u, 200u}) {
            SCOPED_TRACE(std::string(view) + " after " + std::to_string(bytesRead) + " bytes");
            std::vector<std::string> args = {disk};
            if (*view != '\0') args.insert(args.begin(), view);
            const RunResult result = runIntoClosedPipe(args, bytesRead);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "");
        }
    }
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const RunResult result = runIntoClosedPipe({option}, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
    }
}

// The text listing stays within 5 bytes for each byte of the file plus
// 256 KiB, whatever the file holds. Here one image of 164 tracks, each of
// 1024 records without data whose every field has a note: about 86 bytes
// of text for each 16 bytes of the file. The listing stops between two
// tracks of the image, with room left for the last track and the end, and
// says so once, last. On Windows the bound counts the CRs of the line ends.
TEST(D88ListToolTest, ListingThatWouldGrowTooLargeStopsWithinItsBound) {
    // 255 255 255 255 [0 bytes, count 0, deleted mark 0x11, density 0x11, status 0x11]
    SectorRecord noted;
    noted.c = noted.h = noted.r = noted.n = 255;
    noted.density = noted.deleted = noted.status = 0x11;
    noted.dataSize = 0;
    std::vector<SectorRecord> records(1024, noted);
    records[0].sectorCount = 0xFFFF;  // headers of count 0 alone would be an unformatted track
    for (std::size_t i = 1; i < records.size(); i += 2) records[i].r = 155;  // none collapse
    D88ImageBuilder builder;
    for (int t = 0; t < kTrackCount; ++t) builder.track(t, records);
    const Bytes file = builder.build();
    TempDir dir;
    const RunResult result = d88list({dir.put("disk.d88", file)}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> listed = lines(result.out);
    const std::size_t bytes = result.out.size() + (crlfTextStreams() ? listed.size() : 0);
    EXPECT_LE(bytes, 5 * file.size() + 256 * 1024);
    ASSERT_FALSE(listed.empty());
    const std::string remark = "remark: the listing stops before image 0 track ";
    EXPECT_EQ(listed.back().rfind(remark, 0), 0u) << listed.back();
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [&](const std::string& line) { return line.rfind(remark, 0) == 0; }),
              1);
    const int stop = std::atoi(listed.back().c_str() + remark.size());
    EXPECT_GT(stop, 0);
    EXPECT_LT(stop, kTrackCount);
    const std::string last = "  track " + std::to_string(stop - 1) + " at offset ";
    const std::string next = "  track " + std::to_string(stop) + " at offset ";
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [&](const std::string& line) { return line.rfind(last, 0) == 0; }));
    EXPECT_FALSE(std::any_of(listed.begin(), listed.end(),
                             [&](const std::string& line) { return line.rfind(next, 0) == 0; }));
}

// A listing that can no longer be written reads no more of the file: a
// chain of eight standard disks listed onto a full disk costs the reads of
// the cuts and little more. A write that fails among an image's tracks
// ends the walk at the next track, and the rest of the image is not read
// for its hashes either.
TEST(D88ListToolTest, ListingThatCannotBeWrittenReadsNoFurther) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    std::vector<Bytes> images(8, standardDisk().build());
    const std::string disk = dir.put("disk.d88", concat(images));
    const long all = preadCount(d88listPath(), {disk}, dir.path());
    ASSERT_GT(all, 100);
    TempDir logDir;
    RunOptions full;
    full.stdoutPath = "/dev/full";
    full.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_PREAD_LOG", logDir.file("log")}};
    const RunResult result = runProgram(d88listPath(), {disk}, dir.path(), full);
    EXPECT_EQ(result.status, 1);
    const Bytes log = readFile(logDir.file("log"));
    ASSERT_FALSE(log.empty());
    EXPECT_LT(std::stol(std::string(log.begin(), log.end())), all / 4);

    // One image of 164 tracks, in JSON: the first write after the verdicts
    // fills its buffer within the first tracks.
    const std::string one = dir.put("one.d88", standardDisk(82).build());
    const auto readsFailingAtWrite = [&](long call) {
        RunOptions options;
        options.env = {{"LD_PRELOAD", preloadShim()},
                       {"QUORBEL_PREAD_LOG", logDir.file("log")},
                       {"QUORBEL_FAIL_WRITE", std::to_string(call)}};
        EXPECT_EQ(runProgram(d88listPath(), {"--json", one}, dir.path(), options).status, 1);
        const Bytes counted = readFile(logDir.file("log"));
        return counted.empty() ? -1 : std::stol(std::string(counted.begin(), counted.end()));
    };
    const long whole = preadCount(d88listPath(), {"--json", one}, dir.path());
    const long cuts = readsFailingAtWrite(1);  // the verdicts' write: no image is read
    const long early = readsFailingAtWrite(2);
    ASSERT_GT(cuts, 0);
    ASSERT_GT(whole - cuts, 40);
    EXPECT_LT(early - cuts, (whole - cuts) / 8) << whole << " " << cuts << " " << early;
}

}  // namespace
