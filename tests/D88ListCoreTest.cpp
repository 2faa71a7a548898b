// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing as a library: listFile renders into memory through an
// Output that writes to a sink function, as a front end without a console
// (the web page) calls it, and gives the very bytes that d88list prints.
// In memory, the system's reads of the file are watched: how many bytes the
// listing reads, and what it makes of reads that fail.
#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ListedHashes.h"
#include "SystemReads.h"
#include "TestSupport.h"
#include "d88/D88Format.h"
#include "d88list/Listing.h"
#include "d88list/Output.h"

namespace {

using Json = nlohmann::json;

void append(void* context, const char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

// One reader for the process, as the tools have.
D88Reader reader;

// The JSON listing of the file at `path`, made in memory, as the page makes
// it; `ok` is listFile's result.
Json listJson(const std::string& path, bool& ok) {
    std::string listed, errors;
    d88list::Output out(append, &listed);
    d88list::Output err(append, &errors);
    ok = reader.open(path.c_str()) &&
         d88list::listFile(reader, path.c_str(), d88list::View::kJson, out, err);
    out.flush();
    err.flush();
    reader.close();
    return Json::parse(listed, nullptr, false);
}

TEST(D88ListCoreTest, ListsIntoMemoryWhatTheProgramPrints) {
    TempDir dir;
    const std::string disk =
        dir.put("disk.d88", standardDisk(40, 5, {{24, 0, 3}}, {{4, 0, 4}}).build());
    const struct {
        d88list::View view;
        const char* option;
    } views[] = {{d88list::View::kText, nullptr},
                 {d88list::View::kJson, "--json"},
                 {d88list::View::kMap, "--map"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.option == nullptr ? "text" : v.option);
        ASSERT_TRUE(reader.open(disk.c_str()));
        std::string listed, errors;
        d88list::Output out(append, &listed);
        d88list::Output err(append, &errors);
        EXPECT_TRUE(d88list::listFile(reader, disk.c_str(), v.view, out, err));
        out.flush();
        err.flush();
        EXPECT_EQ(out.error(), 0);
        EXPECT_EQ(out.count(), listed.size());
        EXPECT_EQ(errors, "");
        reader.close();

        std::vector<std::string> args = {disk};
        if (v.option != nullptr) args.insert(args.begin(), v.option);
        const RunResult printed = runProgram(d88listPath(), args, dir.path());
        ASSERT_EQ(printed.status, 0);
        EXPECT_EQ(listed, printed.out);
    }
}

// A disk of 16 sectors of 256 bytes a side: quorbel's runs find none of
// their sectors, so the listing walks its tracks for the layout hint, then
// again for the listing: it reads the disk about twice.
Bytes sixteenSectorDisk() {
    D88ImageBuilder disk;
    for (int track = 0; track < 80; ++track) {
        std::vector<SectorRecord> side;
        for (int r = 1; r <= 16; ++r) {
            side.push_back(sector(static_cast<std::uint8_t>(track / 2),
                                  static_cast<std::uint8_t>(track % 2),
                                  static_cast<std::uint8_t>(r), 1, 16));
        }
        disk.track(track, side);
    }
    return disk.build();
}

// One image: a mebibyte that no track holds, then a mebibyte of 64
// records of 16 KiB, headers of count 0, where its tracks start, one at
// each record. Each walk runs on to the file's end, far from where the
// hashes have got to, so the hashes read the first mebibyte at the end.
Bytes tracksAfterAMebibyte() {
    constexpr std::uint32_t kMebibyte = 1 << 20;
    Bytes records(kMebibyte, 0);
    for (std::uint32_t at = 0; at < kMebibyte; at += 16384) putLe16(records, at + 14, 16384 - 16);
    Bytes file = D88ImageBuilder().trailer(concat({Bytes(kMebibyte, 0x33), records})).build();
    for (std::uint32_t t = 0; t < d88::kTrackCount; ++t) {
        putLe32(file, d88::kTrackTableOffset + 4 * t,
                d88::kDiskHeaderSize + kMebibyte + 16384 * (t % 64));
    }
    return file;
}

// Whatever its headers say, the listing with its hashes reads a file at
// most 3 times over and 1 MiB: an image whose bytes overlap an earlier
// image's is not hashed, and a listing that would read more stops. The
// bytes hashed are each image's bytes once (their digests say so), and no
// byte is hashed for two images. An honest file is read about once.
TEST(D88ListCoreTest, ReadsAFileAtMostThreeTimesOver) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const Bytes disk = standardDisk(40).build();
    const struct {
        const char* what;
        Bytes file;
        std::int64_t
            honest;  // at most this many bytes read per 100 of the file; 0: no such promise
    } cases[] = {
        {"a standard disk", disk, 120},
        {"a disk whose layout quorbel's runs miss", sixteenSectorDisk(), 230},
        {"a chain of four disks", concat({disk, standardDisk(3).build(), disk, disk}), 120},
        {"the jump-back chain", jumpBackChain(disk), 0},
        {"the jump-back chain, each image's tracks its own", jumpBackChain(disk, 16), 0},
        {"an image inside another", imageInsideImage(disk, standardDisk(20).build()), 0},
        {"64 small images whose tracks run on", imagesWhoseTracksRunOn(), 0},
        {"tracks that run on, after a mebibyte for the hashes alone", tracksAfterAMebibyte(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.put("disk.d88", c.file);
        const auto size = static_cast<std::int64_t>(c.file.size());
        system_reads::mend();
        bool ok = false;
        const Json json = listJson(path, ok);
        const std::int64_t read = system_reads::bytes();
        EXPECT_TRUE(ok);
        ASSERT_TRUE(json.is_object());
        EXPECT_LE(read, 3 * size + 1024 * 1024);
        if (c.honest > 0) {
            EXPECT_LE(100 * read, c.honest * size);
        }

        std::vector<std::pair<std::int64_t, std::int64_t>> hashed;  // from, to
        std::int64_t fed = 0;
        for (const Json& image : json["images"]) {
            if (!image.contains("sha1")) continue;
            const std::int64_t from = image["offset"];
            const std::int64_t bytes = image["bytesInFile"];
            const std::string lines =
                hashLines(c.file, static_cast<std::size_t>(from), static_cast<std::size_t>(bytes));
            EXPECT_NE(lines.find("  SHA-1 " + image["sha1"].get<std::string>() + "\n"),
                      std::string::npos)
                << "image " << image["index"];
            for (const auto& [otherFrom, otherTo] : hashed) {
                EXPECT_TRUE(from + bytes <= otherFrom || otherTo <= from)
                    << "image " << image["index"];
            }
            hashed.emplace_back(from, from + bytes);
            fed += bytes;
        }
        EXPECT_LE(fed, size);
    }
}

// A tool disk whose tracks 49 and 50 are stored before track 48, so that
// OP's run reads track 48 and then goes back.
Bytes diskWithTrack48Later() {
    D88ImageBuilder disk;
    std::vector<int> order;
    for (int track = 0; track < 80; ++track) {
        if (track != 48) order.push_back(track);
        if (track == 50) order.push_back(48);
    }
    for (const int track : order) {
        std::vector<SectorRecord> side;
        for (int r = 1; r <= 5; ++r) {
            side.push_back(sector(static_cast<std::uint8_t>(track / 2),
                                  static_cast<std::uint8_t>(track % 2),
                                  static_cast<std::uint8_t>(r), 3, 5));
        }
        disk.track(track, side);
    }
    return disk.build();
}

// Each step of the facts takes the reader's error as its own and clears it:
// a read that fails is the reason of the step that met it, and of no later one.
TEST(D88ListCoreTest, AReadThatFailsIsTheReasonOfItsOwnStep) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const Bytes disk = standardDisk(40).build();
    // Where track 48 is stored in diskWithTrack48Later, after 50 tracks.
    constexpr std::int64_t kTrack48 = 688 + 50 * 5 * 1040;
    const Json written = Json::parse(R"({"written": true, "stop": null})");
    const struct {
        const char* what;
        Bytes file;
        std::int64_t failFrom;   // the medium gives way here
        std::vector<Json> cuts;  // "written" and "stop" of each
    } cases[] = {
        // open's read of image 1's header fails: the cuts, in image 0, are
        // read whole.
        {"the enumeration",
         concat({disk, standardDisk(1).build()}),
         static_cast<std::int64_t>(disk.size()),
         {written, written, written}},
        // Track 48's window comes up short, after its records, then OP's
        // run goes back to tracks 49 and 50 and reads them whole: the run
        // met the failure, but no sector of it names where.
        {"a run read whole but for a failed read",
         diskWithTrack48Later(),
         kTrack48 + 5 * 1040,
         {Json::parse(R"({"written": false, "stop": {"track": 48, "sector": [24, 0, 1, 3],
                          "reason": "read error"}})"),
          written, Json::parse(R"({"written": false, "stop": {"track": 56, "sector": [28, 0, 1, 3],
                          "reason": "read error"}})")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.put("disk.d88", c.file);
        system_reads::failFrom(c.failFrom, EIO);
        bool ok = true;
        const Json json = listJson(path, ok);
        system_reads::mend();
        EXPECT_FALSE(ok);
        ASSERT_TRUE(json.is_object());
        EXPECT_EQ(json["errors"],
                  Json::array({"d88list: cannot read " + path + ": " + std::strerror(EIO)}));
        ASSERT_EQ(json["cuts"].size(), 3u);
        for (std::size_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(json["cuts"][row]["output"].dump());
            EXPECT_EQ(json["cuts"][row]["written"], c.cuts[row]["written"]);
            EXPECT_EQ(json["cuts"][row]["stop"], c.cuts[row]["stop"]);
        }
    }
}

}  // namespace
