// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The facts that d88list decides of damaged and odd files, one row of a
// table each, seen in its JSON document and its text; for every row,
// quorbel's real files agree with what d88list says of the cuts.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "D88ListSupport.h"
#include "d88/D88Format.h"

using namespace d88;  // the format's constants

namespace {

// One side of the tool's disk: R 1 to 5 of 1024 bytes, each header
// counting `count` records.
std::vector<SectorRecord> side(int c, int h, std::uint16_t count = 5) {
    std::vector<SectorRecord> records;
    for (int r = 1; r <= 5; ++r) {
        records.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                 static_cast<std::uint8_t>(r), 3, count));
    }
    return records;
}

// The tool's disk, 40 cylinders of two sides, with the tracks of `changed`
// in place of their standard records, stored in track order.
Bytes toolDisk(const std::map<int, std::vector<SectorRecord>>& changed = {}) {
    D88ImageBuilder builder;
    builder.name("FACTS");
    for (int track = 0; track < 80; ++track) {
        const auto found = changed.find(track);
        builder.track(track, found != changed.end() ? found->second : side(track / 2, track % 2));
    }
    return builder.build();
}

// Where track `track` of toolDisk() starts, and the data of its record at
// `position`.
constexpr std::size_t kTrackBytes = 5 * (16 + 1024);
std::size_t trackStart(int track) {
    return kDiskHeaderSize + kTrackBytes * static_cast<std::size_t>(track);
}
std::size_t dataOf(int track, int position) {
    return trackStart(track) + static_cast<std::size_t>(position) * (16 + 1024) + 16;
}

Bytes cutAt(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The file that loops: every track offset of image 0 points at its one
// track of 1024 headers of count 0, and image 1's negative disk size leads
// the chain back to image 0, again and again.
Bytes loopingFile() {
    Bytes first =
        D88ImageBuilder().track(0, {sector(0, 0, 0, 0, 0, 0)}).trailer(Bytes(1023 * 16, 0)).build();
    for (int t = 1; t < kTrackCount; ++t) {
        putLe32(first, static_cast<std::size_t>(kTrackTableOffset + 4 * t), kDiskHeaderSize);
    }
    const std::uint32_t back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(first.size()));
    Bytes second = D88ImageBuilder().diskSize(back).build();
    for (int t = 0; t < kTrackCount; ++t) {
        putLe32(second, static_cast<std::size_t>(kTrackTableOffset + 4 * t), back + 688);
    }
    return concat({first, second});
}

struct FactCase {
    const char* what;
    Bytes file;
    // Checks the JSON document and the text listing.
    std::function<void(const Json&, const std::string&)> check;
};

std::vector<FactCase> factCases() {
    std::vector<SectorRecord> flagged = side(24, 0);
    flagged[2].status = 0xB0;
    flagged[3].deleted = 0x10;
    std::vector<SectorRecord> fm = side(24, 1);
    fm[0].density = 0x40;

    std::vector<SectorRecord> countZero = side(24, 0, 6);
    countZero.insert(countZero.begin(), sector(24, 0, 9, 3, 0));

    std::vector<SectorRecord> halved = side(24, 0);
    halved[0] = sector(24, 0, 1, 3, 5, 512);

    // Track 48's headers count on past its four records; track 49 starts
    // at the fifth, where the lookup of R 5 finds it.
    std::vector<SectorRecord> runsOn = side(24, 0, 10);
    runsOn.pop_back();
    std::vector<SectorRecord> next = side(24, 1, 6);
    next.insert(next.begin(), sector(24, 0, 5, 3, 6));

    std::vector<SectorRecord> empty(16, sector(0, 0, 0, 0, 0, 0));

    std::vector<Bytes> seventy(70, D88ImageBuilder().build());

    const Bytes insideImage = imageInsideImage(standardDisk(3).name("OUTER").build(),
                                               standardDisk(2).name("INNER").build());
    const Bytes jumpBack = jumpBackChain(toolDisk());
    Bytes reaching = toolDisk();
    putLe32(reaching, kDiskSizeOffset, 0x7FFFFFFF);
    const D88ImageBuilder odd = D88ImageBuilder().mediaType(0x77).writeProtect(0x55);
    const auto looksLikeD88 = [](const Json& json, const std::string& listing) {
        EXPECT_EQ(json["looksLikeD88"], true);
        EXPECT_EQ(json["remarks"], Json::array());
        EXPECT_FALSE(contains(listing, "does not look like"));
        EXPECT_FALSE(contains(listing, "remark:"));
    };

    Bytes text;
    const std::string sentence = "A text file: not a disk image, only words and lines.\n";
    while (text.size() < 4000) text.insert(text.end(), sentence.begin(), sentence.end());
    // A raw disk with no D88 header: a boot sector, then format filler.
    Bytes raw(327680, 0xE5);
    for (std::size_t i = 0; i < 256; ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);

    return {
        {"a CRC error, a deleted and an FM sector in a run", toolDisk({{48, flagged}, {49, fm}}),
         [](const Json& json, const std::string& listing) {
             const Json& op = json["cuts"][0];
             EXPECT_EQ(op["written"], true);
             EXPECT_EQ(op["verdict"], "incomplete");
             EXPECT_TRUE(op["stop"].is_null());
             EXPECT_EQ(op["warnings"], Json::parse(R"json([
                {"kind": "sector", "track": 48, "sector": [24, 0, 3, 3], "status": 176, "statusName": "data CRC error",
                 "deleted": 0, "density": 0, "foundIn": null, "pastImageEnd": false,
                 "text": "data CRC error, its bytes may be wrong"},
                {"kind": "sector", "track": 48, "sector": [24, 0, 4, 3], "status": 0, "statusName": null,
                 "deleted": 16, "density": 0, "foundIn": null, "pastImageEnd": false,
                 "text": "a deleted-data mark"},
                {"kind": "sector", "track": 49, "sector": [24, 1, 1, 3], "status": 0, "statusName": null,
                 "deleted": 0, "density": 64, "foundIn": null, "pastImageEnd": false,
                 "text": "FM (single density)"}])json"));
             EXPECT_EQ(json["cuts"][1]["warnings"], Json::array());
             EXPECT_TRUE(contains(listing,
                                  "  OP: incomplete: a sector's status says its bytes may be "
                                  "wrong; all 12 of 12 sectors read, starting at sector "
                                  "24 0 1 3 (track 48) warning: sector 24 0 3 3: data CRC error, "
                                  "its bytes may be wrong warning: sector 24 0 4 3: a "
                                  "deleted-data mark warning: sector 24 1 1 3: FM (single "
                                  "density)\n"));
         }},
        {"count 0 before the first sector", toolDisk({{48, countZero}}),
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "count 0");
             EXPECT_EQ(json["cuts"][0]["written"], false);
             // The sector is listed right there.
             EXPECT_EQ(json["images"][0]["tracks"][48]["sectors"].size(), 6u);
             EXPECT_TRUE(contains(listing,
                                  "  OP: not written: sector 24 0 1 3 (track 48): a header with "
                                  "sector count 0 ends the lookup at or before it\n"));
         }},
        {"the file's end inside a sector and before a track",
         cutAt(toolDisk(), dataOf(48, 2) + 500),
         [](const Json& json, const std::string& listing) {
             const Json& op = json["cuts"][0];
             EXPECT_EQ(op["sectorsRead"], 2);
             EXPECT_EQ(op["stop"], Json::parse(R"({"track": 48, "sector": [24, 0, 3, 3],
                                                   "reason": "file end"})"));
             EXPECT_EQ(json["cuts"][2]["stop"]["reason"], "file end");
             EXPECT_EQ(json["images"][0]["tracks"][48]["end"], "file end");
             EXPECT_TRUE(contains(listing,
                                  "the run stopped at sector 24 0 3 3 (track 48): the "
                                  "file ends inside this sector (500 of 1024 bytes)"));
             EXPECT_TRUE(contains(listing,
                                  "  ED: not written: sector 28 0 1 3 (track 56): the file ends "
                                  "before this sector's record\n"));
             EXPECT_TRUE(contains(listing, "  tracks 49 to 79: beyond the end of the file\n"));
         }},
        // The record holds fewer bytes than the chunk: what is missing is
        // counted in its own bytes.
        {"the file's end inside a sector stored short",
         cutAt(toolDisk({{48, halved}}), dataOf(48, 0) + 300),
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "file end");
             EXPECT_TRUE(contains(listing,
                                  "  OP: not written: sector 24 0 1 3 (track 48): the file ends "
                                  "inside this sector (300 of 512 bytes)\n"))
                 << listing;
         }},
        {"a record stored short", toolDisk({{48, halved}}),
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "short sector");
             EXPECT_TRUE(contains(listing,
                                  "(track 48): the sector holds 512 bytes, fewer than "
                                  "1024\n"));
         }},
        {"a last record cut off", cutAt(toolDisk(), trackStart(80) - 100),
         [](const Json& json, const std::string& listing) {
             const Json& tracks = json["images"][0]["tracks"];
             EXPECT_EQ(tracks[78]["end"], "last record");
             EXPECT_EQ(tracks[79]["end"], "file end");
             ASSERT_EQ(tracks[79]["sectors"].size(), 5u);
             // The record that the file's end cuts is short, and says how
             // much of it is there; the whole ones before it stay a run.
             EXPECT_FALSE(tracks[79]["sectors"][3].contains("bytesInFile"));
             EXPECT_EQ(tracks[79]["sectors"][4].value("bytesInFile", -1), 924);
             EXPECT_EQ(json["images"][0]["cutShort"], true);
             EXPECT_TRUE(contains(listing, "39 1 1-4 3 (4 x 1024 bytes),"));
             EXPECT_TRUE(contains(listing,
                                  "39 1 5 3 [cut by the file's end: 924 of 1024 bytes] (the "
                                  "file ends inside this track)\n"));
         }},
        {"a track starting exactly at the file's end, after a whole one",
         cutAt(toolDisk(), trackStart(79)),
         [](const Json& json, const std::string& listing) {
             const Json& tracks = json["images"][0]["tracks"];
             EXPECT_EQ(tracks[78]["end"], "last record");
             EXPECT_EQ(tracks[79]["end"], "file end");
             EXPECT_EQ(tracks[79]["sectors"], Json::array());
             EXPECT_TRUE(contains(listing, "  track 79: beyond the end of the file\n"));
             EXPECT_FALSE(contains(listing, "first header"));
         }},
        {"a track starting inside the file, its first header cut off",
         cutAt(toolDisk(), trackStart(79) + 8),
         [](const Json& json, const std::string& listing) {
             const Json& track = json["images"][0]["tracks"][79];
             EXPECT_EQ(track["end"], "file end");
             EXPECT_EQ(track["sectors"], Json::array());
             EXPECT_TRUE(contains(listing, "  track 79 at offset " +
                                               std::to_string(trackStart(79)) +
                                               ": the file ends inside its first header\n"));
             EXPECT_FALSE(contains(listing, "beyond the end of the file"));
         }},
        {"unformatted tracks",
         D88ImageBuilder().track(0, empty).track(1, empty).track(2, empty).build(),
         [](const Json& json, const std::string& listing) {
             const Json& tracks = json["images"][0]["tracks"];
             ASSERT_EQ(tracks.size(), 3u);
             for (const Json& track : tracks) {
                 EXPECT_EQ(track["unformatted"], true);
                 EXPECT_EQ(track["sectors"].size(), 16u);
             }
             // Each walk runs on into the next track, or to the image's end.
             EXPECT_EQ(tracks[0]["end"], "next track");
             EXPECT_EQ(tracks[1]["end"], "next track");
             EXPECT_EQ(tracks[2]["end"], "image end");
             EXPECT_TRUE(json["images"][0]["layout"].is_null());
             EXPECT_TRUE(contains(listing,
                                  "  track 1 at offset 944: unformatted, 16 headers of "
                                  "sector count 0 and no data (then the start of track 2)\n"));
         }},
        {"a zero-padded tail", concat({toolDisk(), Bytes(1000, 0)}),
         [](const Json& json, const std::string& listing) {
             const Json& images = json["images"];
             ASSERT_EQ(images.size(), 64u);
             EXPECT_EQ(images[1]["remarks"][0],
                       "its header is zero bytes, with no name, size or track: padding, not a "
                       "disk");
             for (std::size_t i = 2; i < 64; ++i) {
                 EXPECT_EQ(images[i], Json({{"index", i}, {"offset", 416688}, {"sameAs", 1}}));
             }
             EXPECT_TRUE(
                 contains(listing, "\nimages 2 to 63: the same header as image 1 (disk size 0)\n"));
             EXPECT_EQ(json["looksLikeD88"], true);
         }},
        {"a looping chain", loopingFile(),
         [](const Json& json, const std::string& listing) {
             const Json& images = json["images"];
             ASSERT_EQ(images.size(), 64u);
             EXPECT_EQ(images[1]["remarks"][0],
                       "the disk size is negative: the next image starts back at offset 0");
             for (std::size_t i = 2; i < 64; ++i) EXPECT_EQ(images[i]["sameAs"], i % 2);
             const Json& tracks = images[0]["tracks"];
             ASSERT_EQ(tracks.size(), 164u);
             EXPECT_EQ(tracks[0]["sectors"].size(), 1024u);
             EXPECT_EQ(tracks[0]["end"], "image end");
             EXPECT_EQ(tracks[0]["unformatted"], true);
             for (std::size_t t = 1; t < 164; ++t) {
                 EXPECT_EQ(tracks[t]["sameAs"], Json::parse(R"({"image": 0, "track": 0})"));
                 EXPECT_EQ(tracks[t]["sectors"], Json::array());
                 // A track that is an earlier one has no end of its own.
                 EXPECT_TRUE(tracks[t]["end"].is_null()) << tracks[t];
             }
             EXPECT_TRUE(contains(listing, "\n  tracks 1 to 163: the same as tracks 0 to 162\n") ||
                         contains(listing,
                                  "\n  tracks 1 to 163: each the same as an earlier "
                                  "track\n"))
                 << listing;
         }},
        // Every walk runs on into the later images, and stops where the
        // next track starts: each image is listed whole, within the bound.
        {"64 small images whose tracks run on", imagesWhoseTracksRunOn(),
         [](const Json& json, const std::string&) {
             const Json& images = json["images"];
             EXPECT_EQ(json["remarks"], Json::array());
             ASSERT_EQ(images.size(), 64u);
             for (const Json& image : images) {
                 const Json& tracks = image["tracks"];
                 ASSERT_EQ(tracks.size(), 164u);
                 // Each walk ends where the next track starts, or at the image's end.
                 for (std::size_t t = 0; t < 16 && t < tracks.size(); ++t) {
                     EXPECT_EQ(tracks[t]["sectors"].size(), 1u);
                     EXPECT_EQ(tracks[t]["end"], t < 15 ? "next track" : "image end");
                 }
                 for (std::size_t t = 16; t < tracks.size(); ++t) {
                     EXPECT_EQ(tracks[t]["sameAs"]["track"], t % 16);
                 }
             }
         }},
        {"70 images", concat(seventy),
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["images"].size(), 64u);
             EXPECT_EQ(json["remarks"],
                       Json::array({"bytes 44032 to 48159 follow the 64th image and are not "
                                    "read: a D88 file holds at most 64 images"}));
             EXPECT_TRUE(contains(listing, "remark: bytes 44032 to 48159 follow the 64th image"));
         }},
        {"a text file", text,
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["looksLikeD88"], false);
             EXPECT_EQ(json["remarks"].size(), 3u);
             EXPECT_EQ(lines(listing)[2], "this does not look like a D88 file:");
         }},
        {"a raw disk image without a header", raw,
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["looksLikeD88"], false);
             EXPECT_GE(json["remarks"].size(), 2u);
             EXPECT_EQ(lines(listing)[2], "this does not look like a D88 file:");
         }},
        {"the builder's default disks look like D88 files",
         concat({toolDisk(), standardDisk(2).build(), D88ImageBuilder().build()}),
         [](const Json& json, const std::string& listing) {
             EXPECT_EQ(json["looksLikeD88"], true);
             EXPECT_EQ(json["remarks"], Json::array());
             EXPECT_FALSE(contains(listing, "does not look like"));
         }},
        {"a record found where the next track starts", toolDisk({{48, runsOn}, {49, next}}),
         [](const Json& json, const std::string& listing) {
             const Json& op = json["cuts"][0];
             EXPECT_TRUE(op["stop"].is_null());
             ASSERT_EQ(op["warnings"].size(), 1u);
             EXPECT_EQ(op["warnings"][0]["sector"], Json::array({24, 0, 5, 3}));
             EXPECT_EQ(op["warnings"][0]["foundIn"], Json::parse(R"({"image": 0, "track": 49})"));
             EXPECT_EQ(json["images"][0]["tracks"][48]["end"], "next track");
             EXPECT_EQ(json["images"][0]["tracks"][48]["sectors"].size(), 4u);
             EXPECT_TRUE(
                 contains(listing, " warning: sector 24 0 5 3: found in the area of track 49\n"));
         }},
        // Its bytes lie inside image 0, whose hashes cover them: it has none.
        {"an image inside another, reached by a chain that leads back", insideImage,
         [insideImage](const Json& json, const std::string& listing) {
             const Json& images = json["images"];
             ASSERT_EQ(images.size(), 64u);
             const std::int64_t outer = images[1]["offset"];
             EXPECT_EQ(images[0]["remarks"], Json::array());
             EXPECT_EQ(images[1]["remarks"],
                       Json::array({"the disk size is negative: the next image starts back at "
                                    "offset " +
                                    std::to_string(images[2]["offset"].get<std::int64_t>())}));
             EXPECT_EQ(images[2]["remarks"],
                       Json::array({"its bytes overlap image 0; no hashes of its own"}));
             EXPECT_TRUE(images[0].contains("crc32"));
             EXPECT_TRUE(images[1].contains("sha1"));
             for (const char* key : {"crc32", "md5", "sha1", "dataSha1"}) {
                 EXPECT_FALSE(images[2].contains(key)) << key;
             }
             // Its tracks are its own, and listed.
             EXPECT_EQ(images[2]["tracks"].size(), 4u);
             EXPECT_TRUE(images[2]["tracks"][0]["sameAs"].is_null());
             for (std::size_t i = 3; i < 64; ++i) EXPECT_EQ(images[i]["sameAs"], 2 - i % 2);
             EXPECT_TRUE(contains(listing,
                                  "\n  remark: its bytes overlap image 0; no hashes of "
                                  "its own\n  track 0 at offset "));
             EXPECT_TRUE(
                 contains(listing, hashLines(insideImage, 0, static_cast<std::size_t>(outer))));
             EXPECT_EQ(json["remarks"], Json::array());
         }},
        // Each even image spans almost the whole file: hashing each would
        // read it 32 times. Only image 0 and the odd ones' headers are hashed.
        {"the jump-back chain", jumpBack,
         [jumpBack](const Json& json, const std::string& listing) {
             const Json& images = json["images"];
             ASSERT_EQ(images.size(), 64u);
             std::int64_t hashed = 0;
             for (std::size_t i = 0; i < 64; ++i) {
                 SCOPED_TRACE("image " + std::to_string(i));
                 const Json& image = images[i];
                 const std::int64_t offset = image["offset"];
                 if (i % 2 == 1) {
                     EXPECT_EQ(image["remarks"],
                               Json::array({"the disk size is negative: the next image starts "
                                            "back at offset " +
                                            std::to_string(688 * (i + 1) / 2)}));
                 } else if (i > 0) {
                     EXPECT_EQ(image["remarks"],
                               Json::array({"its bytes overlap image 0; no hashes of its own"}));
                     // Its tracks are image 0's.
                     ASSERT_EQ(image["tracks"].size(), 80u);
                     for (const Json& track : image["tracks"]) {
                         EXPECT_EQ(track["sameAs"],
                                   Json({{"image", 0}, {"track", track["index"]}}));
                     }
                 }
                 EXPECT_EQ(image.contains("crc32"), i % 2 == 1 || i == 0);
                 if (image.contains("crc32")) {
                     const std::int64_t bytes = image["bytesInFile"];
                     EXPECT_TRUE(
                         contains(listing, hashLines(jumpBack, static_cast<std::size_t>(offset),
                                                     static_cast<std::size_t>(bytes))));
                     hashed += bytes;
                 }
             }
             // Each byte of the file is hashed once.
             EXPECT_EQ(hashed, static_cast<std::int64_t>(jumpBack.size()));
             EXPECT_EQ(json["remarks"], Json::array());
             EXPECT_EQ(json["looksLikeD88"], true);
         }},
        // Its disk size takes the next image to 0x7FFFFFFF, the end of the
        // chain's reach but not past it. It is hashed as far as the file
        // holds it, and listed whole.
        {"an image far larger than the file", reaching,
         [reaching](const Json& json, const std::string& listing) {
             const Json& image = json["images"][0];
             EXPECT_EQ(image["remarks"], Json::array());
             EXPECT_EQ(image["bytesInFile"], reaching.size());
             EXPECT_EQ(image["tracks"].size(), 80u);
             EXPECT_TRUE(contains(listing, hashLines(reaching, 0, reaching.size())));
             // One signal: the disk size far beyond the file, no reason alone.
             EXPECT_EQ(json["looksLikeD88"], true);
             EXPECT_EQ(json["remarks"], Json::array());
         }},
        // Each of these shows one signal at most that it is no D88 file, and
        // one alone is no reason: a damaged or truncated D88 file shows that
        // much. Each also has header bytes that no writer sets, so a second
        // signal would say "no D88 file".
        {"a bare header, its disk size 688", odd.build(), looksLikeD88},
        {"a disk size 10 times the file, within 4 MiB of it",
         D88ImageBuilder(odd).trailer(Bytes(10000, 0)).diskSize(10 * 10688).build(), looksLikeD88},
        {"a disk size 4 MiB past the file, less than 8 times it",
         D88ImageBuilder(odd).trailer(Bytes(1 << 20, 0)).diskSize(6 << 20).build(), looksLikeD88},
        {"two tracks at one offset",
         D88ImageBuilder(odd).track(0, side(0, 0)).trackOffset(1, kDiskHeaderSize).build(),
         looksLikeD88},
        // Both: the disk size is a signal, so with the header bytes, two.
        {"a disk size 8 times the file and 4 MiB past it",
         D88ImageBuilder(odd).trailer(Bytes(10000, 0)).diskSize(5 << 20).build(),
         [](const Json& json, const std::string&) {
             EXPECT_EQ(json["looksLikeD88"], false);
             EXPECT_EQ(json["remarks"],
                       Json::array({"the first disk size, 5242880, lies far beyond the end of the "
                                    "file",
                                    "its media type 0x77 and write-protect byte 0x55 are none "
                                    "that a D88 writer sets"}));
         }},
    };
}

TEST(D88ListFactsToolTest, DamagedAndOddFiles) {
    TempDir dir;
    for (const FactCase& c : factCases()) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir.put("disk.d88", c.file);
        const RunResult text = d88list({disk}, dir.path());
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.err, "");
        EXPECT_TRUE(readableText(text.out));
        for (const std::string& line : lines(text.out)) EXPECT_LE(line.size(), 100u) << line;
        const RunResult json = d88list({"--json", disk}, dir.path());
        EXPECT_EQ(json.status, 0) << json.err;
        const Json document = parseJson(json.out);
        ASSERT_TRUE(document.is_object()) << json.out;
        // The lines that wrap joined again, so that a check does not depend on where.
        std::string joined;
        for (const std::string& line : joinedLines(text.out)) joined += line + "\n";
        c.check(document, joined);
        expectQuorbelAgrees(disk, document["cuts"]);
        // The output stays within its bound, whatever the file holds.
        EXPECT_LE(text.out.size(), 5 * c.file.size() + 256 * 1024);
        EXPECT_LE(json.out.size(), 10 * c.file.size() + 2048 * 1024);
    }
}

}  // namespace
