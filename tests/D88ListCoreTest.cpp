// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing as a library: listFile renders into memory through an
// Output that writes to a sink function, as a front end without a console
// (the web page) calls it, and gives the very bytes that d88list prints.
// Its pieces on their own: the lines of the text, the JSON writer's
// strings and the words of a failure; and the width of the lines of any
// file. In memory, the system's reads of the file are watched: how many
// bytes the listing reads, and what it makes of reads that fail.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CatalogFixtures.h"
#include "ListedHashes.h"
#include "SystemReads.h"
#include "TestSupport.h"
#include "catalog/CatalogSet.h"
#include "d88/D88Format.h"
#include "d88/D88Reader.h"
#include "d88list/Facts.h"
#include "d88list/ImageHashes.h"
#include "d88list/JsonWriter.h"
#include "d88list/Listing.h"
#include "d88list/Messages.h"
#include "d88list/Output.h"
#include "d88list/Views.h"
#include "text/Columns.h"
#include "text/Names.h"

namespace {

using Json = nlohmann::json;

void append(void* context, const char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

// One reader for the process, as the tools have.
D88Reader reader;

// The JSON listing of the file at `path`, made in memory, as the page makes
// it; `ok` is listFile's result.
Json listJson(const std::string& path, bool& ok, const catalog::CatalogSet* catalogues = nullptr) {
    std::string listed, errors;
    d88list::Output out(append, &listed);
    d88list::Output err(append, &errors);
    ok = reader.open(path.c_str()) &&
         d88list::listFile(reader, path.c_str(), d88list::View::kJson, out, err, false, catalogues);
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

// A string of the JSON writer is one string whatever it holds: a quote, a
// backslash and the control characters are escaped, at its start as after it.
TEST(D88ListCoreTest, JsonStringsEscapeQuotesBackslashesAndControls) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a \"quoted\" word", "\"a \\\"quoted\\\" word\""},
        {"\"", "\"\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"\x01 \x1F \x7F", "\"\\u0001 \\u001F \\u007F\""},
        {"\x1B\"", "\"\\u001B\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string written;
        d88list::Output out(append, &written);
        d88list::JsonWriter json(out);
        json.string(c.text);
        out.flush();
        EXPECT_EQ(written, c.json);
        EXPECT_EQ(nlohmann::json::parse(written), c.text);
    }
}

// A failure that carries no code of the system is an unknown error, never
// the words of code 0 ("Success").
TEST(D88ListCoreTest, FailureWithoutACodeIsUnknown) {
    EXPECT_STREQ(d88list::reasonText(0), "unknown error");
    EXPECT_STREQ(d88list::reasonText(EIO), std::strerror(EIO));
    EXPECT_STREQ(d88list::reasonText(D88Reader::kNotAFile), "not a regular file or block device");
    std::string written;
    d88list::Output out(append, &written);
    d88list::putFileError(out, "read", "disk.d88", 0, text::Escapes::kText);
    out.flush();
    EXPECT_EQ(written, "d88list: cannot read disk.d88: unknown error\n");
}

// `count` kana of two columns (three bytes) each.
std::string kana(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "ア";
    return text;
}

// Lines measure in columns, not bytes: a piece that a continuation line
// holds goes there whole, and one that no continuation line holds is
// broken where it stands, between characters, at the columns' limit.
TEST(D88ListCoreTest, LinesMeasurePiecesInColumns) {
    const struct {
        const char* what;
        std::string piece;
        std::string lines;
    } cases[] = {
        // 96 columns in 144 bytes: just what a continuation line holds.
        {"a piece as wide as a continuation line", kana(48), "0123456789\n    " + kana(48) + "\n"},
        // 98 columns: wider than a continuation line, narrower than a line.
        {"a piece wider than a continuation line", kana(49),
         "0123456789 " + kana(44) + "\n    " + kana(5) + "\n"},
        {"a piece wider than two lines", kana(100),
         "0123456789 " + kana(44) + "\n    " + kana(48) + "\n    " + kana(8) + "\n"},
        {"a narrow piece", "abc", "0123456789 abc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written;
        d88list::Output out(append, &written);
        d88list::Lines lines(out);
        lines.begin(0, 4);
        lines.piece("", "0123456789");
        lines.piece(" ", c.piece.data(), c.piece.size());
        lines.end();
        out.flush();
        EXPECT_EQ(written, c.lines);
    }
}

// A line is broken after a character with its marks, never between them,
// and an emoji that U+FE0F shows as emoji takes its two columns.
TEST(D88ListCoreTest, LinesKeepMarksWithTheirCharacters) {
    const struct {
        const char* what;
        const char* unit;
        int count, first;  // units, and those on the first line
    } cases[] = {
        {"e and a combining acute accent", "e\xCC\x81", 120, 100},
        {"a heart shown as emoji", "\xE2\x9D\xA4\xEF\xB8\x8F", 60, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string piece, first, second;
        for (int i = 0; i < c.count; ++i) (i < c.first ? first : second) += c.unit;
        piece = first + second;
        std::string written;
        d88list::Output out(append, &written);
        d88list::Lines lines(out);
        lines.begin(0, 4);
        lines.piece("", piece.data(), piece.size());
        lines.end();
        out.flush();
        EXPECT_EQ(written, first + "\n    " + second + "\n");
    }
}

// A random file for the listing: a name of random bytes, random tracks of
// random records with every kind of mark, size and run, and now and then a
// second image, or an end that cuts the last track short.
Bytes randomFile(std::mt19937& random) {
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    auto byte = [&](std::uint32_t n) { return static_cast<std::uint8_t>(below(n)); };
    std::vector<Bytes> images;
    for (std::uint32_t image = 0, count = 1 + (below(4) == 0); image < count; ++image) {
        std::string name;
        for (int i = 0; i < 16; ++i) name += static_cast<char>(byte(256));
        D88ImageBuilder builder;
        builder.name(name).mediaType(byte(5) * 0x10);
        for (std::uint32_t track = 0, tracks = 1 + below(12); track < tracks; ++track) {
            std::vector<SectorRecord> records;
            const std::uint8_t c = byte(100), h = byte(2), n = byte(4);
            std::uint8_t r = static_cast<std::uint8_t>(1 + below(200));
            for (std::uint32_t i = 0, length = below(60); i < length; ++i) {
                // Runs of R, repeats and jumps alike.
                r = static_cast<std::uint8_t>(below(3) == 0 ? r + below(30) : r + 1 - below(2));
                const std::uint8_t code = below(8) == 0 ? byte(256) : n;
                std::int32_t size = below(4) == 0 ? static_cast<std::int32_t>(below(1200)) : -1;
                if (size < 0 && code > 7) size = static_cast<std::int32_t>(below(300));
                SectorRecord record =
                    sector(below(8) == 0 ? byte(256) : c, h, r, code,
                           static_cast<std::uint16_t>(below(8) == 0 ? 0 : 60), size);
                const std::uint8_t statuses[] = {0, 0, 0, 0, 0x10, 0xA0, 0xB0, 0xE0, 0xF0, 0x42};
                record.status = statuses[below(sizeof statuses)];
                record.deleted = below(6) == 0 ? (below(2) == 0 ? 0x10 : byte(256)) : 0;
                record.density = below(6) == 0 ? (below(2) == 0 ? 0x40 : byte(256)) : 0;
                records.push_back(record);
            }
            builder.track(static_cast<int>(below(164)), records);
        }
        images.push_back(builder.build());
    }
    Bytes file = concat(images);
    if (below(3) == 0) file.resize(file.size() - below(static_cast<std::uint32_t>(file.size())));
    return file;
}

// A path of random characters of every width: wide, ambiguous, emoji,
// combining marks, and those that are shown escaped.
std::string randomName(std::mt19937& random) {
    static const char* const units[] = {
        "a",
        "Z9 ",
        "ゲーム",
        "漢字",
        "ｹﾞｰﾑ",
        "★○①",
        "αβ─│",
        "Жé",
        "\xF0\x9F\x92\xBE",
        "e\xCC\x81",
        "\x1B",
        "\xE2\x80\xAE",
        "\xE2\x9D\xA4\xEF\xB8\x8F",
        "\\\"",
        "\xEF\xBC\xA1",
    };
    std::string name;
    const std::size_t length = 1 + random() % 200;
    while (name.size() < length) name += units[random() % (sizeof units / sizeof units[0])];
    return name;
}

// However the file is made and whatever its path, no line of the text or
// of the map passes 100 columns, as the width table counts them.
TEST(D88ListCoreTest, NoLineOfRandomFilesPasses100Columns) {
    std::mt19937 random(20261225);
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        const std::string name = randomName(random) + ".d88";
        char shown[4 * 256];
        text::showPath(name.c_str(), shown, sizeof shown);
        SCOPED_TRACE("file " + std::to_string(i) + ": " + shown);
        const std::string disk = dir.put(name, randomFile(random));
        for (const d88list::View view : {d88list::View::kText, d88list::View::kMap}) {
            ASSERT_TRUE(reader.open(disk.c_str()));
            std::string listed, errors;
            d88list::Output out(append, &listed);
            d88list::Output err(append, &errors);
            d88list::listFile(reader, disk.c_str(), view, out, err);
            out.flush();
            reader.close();
            std::size_t start = 0;
            for (std::size_t end; (end = listed.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::size_t columns = text::columnsOf(listed.data() + start, end - start);
                EXPECT_LE(columns, 100u) << listed.substr(start, end - start);
            }
        }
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
        {"a disk whose layout quorbel's runs miss", sixteenSectorDisk(), 110},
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
        const std::int64_t read = system_reads::bytesDelivered();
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

        // With a catalogue, a file of several images is hashed whole too,
        // within the same bound, and an honest one still read about once:
        // the catalogue's entry of the whole file is what it matches.
        FixtureSoftware whole;
        whole.name = "whole";
        whole.description = "Whole";
        FixtureRom rom;
        rom.name = "whole.d88";
        rom.size = size;
        rom.crc = crc32Hex(c.file);
        rom.sha1 = sha1Hex(c.file);
        whole.combined = {rom};
        const std::string list = softwareListXml("list", "", {whole});
        catalog::CatalogSet set;
        catalog::CatalogError error;
        ASSERT_TRUE(set.loadBytes("list.xml", list.data(), list.size(), error));
        system_reads::mend();
        const Json matched = listJson(path, ok, &set);
        const std::int64_t readWithWhole = system_reads::bytesDelivered();
        EXPECT_TRUE(ok);
        ASSERT_TRUE(matched.is_object());
        EXPECT_LE(readWithWhole, 3 * size + 1024 * 1024);
        if (c.honest > 0) {
            EXPECT_LE(100 * readWithWhole, c.honest * size);
        }
        if (json["images"].size() > 1) {
            ASSERT_EQ(matched["catalogue"]["matches"].size(), 1u) << matched["catalogue"];
            EXPECT_EQ(matched["catalogue"]["matches"][0]["rom"], "whole.d88");
        } else {
            EXPECT_TRUE(matched["catalogue"].is_null());
        }
        // The images' own facts are the same with the catalogue as without.
        for (std::size_t k = 0; k < json["images"].size(); ++k) {
            Json image = matched["images"][k];
            image.erase("catalogue");
            EXPECT_EQ(image, json["images"][k]) << "image " << k;
        }
    }
}

// A disk of 80 cylinders whose sides hold `sectors` sectors of 512 bytes:
// every cut misses its first sector.
Bytes halfKilobyteSectorDisk(int sectors) {
    D88ImageBuilder disk;
    for (int track = 0; track < 160; ++track) {
        std::vector<SectorRecord> side;
        for (int r = 1; r <= sectors; ++r) {
            side.push_back(
                sector(static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                       static_cast<std::uint8_t>(r), 2, static_cast<std::uint16_t>(sectors)));
        }
        disk.track(track, side);
    }
    return disk.build();
}

// The windows that the cuts load, the layout hint's walk of image 0
// among them, are kept for the listing, and past the 2 MiB kept the hint
// walks the headers alone: where every cut fails, text or JSON, the listing
// reads the disk at most 1.1 times, and quorbel's runs read less. A disk
// whose cuts succeed is read once, and only the disk headers that the
// selections read again come on top.
TEST(D88ListCoreTest, ADiskIsReadAboutOnceWhereverItsCutsFail) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    std::vector<Chs> firstSectors;
    for (std::uint8_t c = 0; c < 40; ++c) {
        firstSectors.push_back({c, 0, 1});
        firstSectors.push_back({c, 1, 1});
    }
    const struct {
        const char* what;
        Bytes file;
        bool hinted;  // a cut misses its first sector: the layout hint walks image 0
    } cases[] = {
        {"512-byte sectors, 18 a side", halfKilobyteSectorDisk(18), true},
        {"512-byte sectors, 30 a side: more than d88list keeps", halfKilobyteSectorDisk(30), true},
        {"the standard disk without R 1", standardDisk(40, 5, firstSectors).build(), true},
        {"256-byte sectors, 16 a side", sixteenSectorDisk(), true},
        {"the standard disk", standardDisk(40).build(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.put("disk.d88", c.file);
        const auto size = static_cast<std::int64_t>(c.file.size());
        for (const d88list::View view : {d88list::View::kText, d88list::View::kJson}) {
            SCOPED_TRACE(view == d88list::View::kText ? "text" : "JSON");
            std::string listed, errors;
            d88list::Output out(append, &listed);
            d88list::Output err(append, &errors);
            system_reads::mend();
            ASSERT_TRUE(reader.open(path.c_str()));
            EXPECT_TRUE(d88list::listFile(reader, path.c_str(), view, out, err));
            reader.close();
            const std::int64_t read = system_reads::bytesDelivered();
            if (c.hinted) {
                EXPECT_LE(10 * read, 11 * size);
            } else {
                EXPECT_LE(read, size + 2 * d88::kDiskHeaderSize);
            }
        }
        // quorbel's reads, as it makes them.
        system_reads::mend();
        ASSERT_TRUE(reader.open(path.c_str()));
        ASSERT_TRUE(reader.selectImage(0));
        reader.setSectorRange(kFirstSector, kLastSector);
        for (const CutEntry& entry : kCutTable) runCut(reader, entry);
        reader.close();
        EXPECT_LE(10 * system_reads::bytesDelivered(), 11 * size);
    }
}

// What one listing gave, and what it cost.
struct Listed {
    bool ok = false;
    std::string text, json, errors;
    std::int64_t hashed = 0, read = 0;
};

// The page lists a file once for its text and its JSON: each is byte for
// byte the listing of its view alone, also where one view's bound stops it
// and the other goes on or where the reads' bound stops both, and the file
// is read and its images hashed as for one listing. Listed again with the
// hashes kept, as at the page's language switch, it hashes nothing.
TEST(D88ListCoreTest, TextAndJsonFromOnePassAreEachViewsOwnListing) {
    system_reads::Mender mender;
    TempDir dir;
    const Bytes disk = standardDisk(40).build();
    const struct {
        const char* what;
        Bytes file;
        const char* inText;  // a phrase the text shows
    } cases[] = {
        {"a standard disk", disk, "OP: complete"},
        {"a chain of three disks", concat({disk, standardDisk(3).build(), disk}), "image 2"},
        {"a disk past the text's bound", diskPastTheTextsBound(), "the listing stops before"},
        {"the jump-back chain", jumpBackChain(disk), "image 1"},
        {"64 small images whose tracks run on", imagesWhoseTracksRunOn(), "image 63"},
    };
    auto list = [&](const std::string& path, auto&& listing) {
        Listed listed;
        d88list::Output err(append, &listed.errors);
        const std::uint64_t hashedBefore = d88list::ImageHasher::bytesTaken();
        system_reads::mend();
        listed.ok = reader.open(path.c_str()) && listing(err, listed);
        listed.read = system_reads::bytesDelivered();
        listed.hashed =
            static_cast<std::int64_t>(d88list::ImageHasher::bytesTaken() - hashedBefore);
        err.flush();
        reader.close();
        return listed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.put("disk.d88", c.file);
        auto alone = [&](d88list::View view) {
            return list(path, [&](d88list::Output& err, Listed& listed) {
                d88list::Output out(append,
                                    view == d88list::View::kJson ? &listed.json : &listed.text);
                const bool ok = d88list::listFile(reader, path.c_str(), view, out, err);
                out.flush();
                return ok;
            });
        };
        const Listed text = alone(d88list::View::kText);
        const Listed json = alone(d88list::View::kJson);
        static d88list::KeptHashes kept;
        kept.clear();
        auto together = [&](d88list::Output& err, Listed& listed) {
            d88list::Output textOut(append, &listed.text);
            d88list::Output jsonOut(append, &listed.json);
            const bool ok =
                d88list::listTextAndJson(reader, path.c_str(), textOut, jsonOut, err, kept);
            textOut.flush();
            jsonOut.flush();
            return ok;
        };
        const Listed both = list(path, together);
        const Listed again = list(path, together);
        EXPECT_NE(text.text.find(c.inText), std::string::npos);
        EXPECT_TRUE(Json::parse(json.json, nullptr, false).is_object());
        EXPECT_EQ(both.ok, text.ok);
        EXPECT_EQ(both.text, text.text);
        EXPECT_EQ(both.json, json.json);
        EXPECT_EQ(both.errors, text.errors);
        // The JSON shows every hash the pass took; each image hashed once.
        const Json facts = Json::parse(both.json, nullptr, false);
        std::int64_t extents = 0;
        for (const Json& image : facts["images"]) {
            if (image.contains("sha1")) extents += image["bytesInFile"].get<std::int64_t>();
        }
        EXPECT_EQ(both.hashed, extents);
        EXPECT_EQ(both.hashed, json.hashed);
        if (system_reads::available()) {
            EXPECT_EQ(both.read, json.read);
        }
        EXPECT_EQ(again.text, text.text);
        EXPECT_EQ(again.json, json.json);
        EXPECT_EQ(again.hashed, 0);
    }
}

// The page's catalogues: its one pass matches the images and the whole file
// as listFile does, also where an earlier listing of the file (without
// catalogues, before one was chosen) kept the images' hashes, so that the
// whole file's hasher reads the images itself; listed once more, with the
// whole file's hashes kept too, it hashes nothing and reads no image again.
TEST(D88ListCoreTest, TheOnePassMatchesCataloguesAsTheListingDoes) {
    system_reads::Mender mender;
    TempDir dir;
    const Bytes disk = standardDisk(40).build();
    const Bytes file = concat({disk, standardDisk(3).build()});
    const std::string path = dir.put("chain.d88", file);
    FixtureSoftware title;
    title.name = "chain";
    title.description = "Chain";
    title.parts = {{"flop1",
                    "Disk A",
                    {{"a.d88", static_cast<std::int64_t>(disk.size()), crc32Hex(disk),
                      sha1Hex(disk), "", ""}}}};
    title.combined = {{"chain.d88", static_cast<std::int64_t>(file.size()), crc32Hex(file),
                       sha1Hex(file), "", ""}};
    const std::string list = softwareListXml("list", "", {title});
    catalog::CatalogSet set;
    catalog::CatalogError error;
    ASSERT_TRUE(set.loadBytes("list.xml", list.data(), list.size(), error));
    bool ok = false;
    const Json alone = listJson(path, ok, &set);
    ASSERT_TRUE(ok);
    ASSERT_EQ(alone["catalogue"]["matches"].size(), 1u);
    ASSERT_EQ(alone["images"][0]["catalogue"]["matches"].size(), 1u);
    static d88list::KeptHashes kept;
    kept.clear();
    std::int64_t read = 0;
    auto together = [&](const catalog::CatalogSet* catalogues, std::int64_t& hashed) {
        std::string text, json, errors;
        d88list::Output textOut(append, &text);
        d88list::Output jsonOut(append, &json);
        d88list::Output err(append, &errors);
        const std::uint64_t before = d88list::ImageHasher::bytesTaken();
        system_reads::mend();
        EXPECT_TRUE(reader.open(path.c_str()) &&
                    d88list::listTextAndJson(reader, path.c_str(), textOut, jsonOut, err, kept, -1,
                                             catalogues));
        hashed = static_cast<std::int64_t>(d88list::ImageHasher::bytesTaken() - before);
        read = system_reads::bytesDelivered();
        textOut.flush();
        jsonOut.flush();
        err.flush();
        reader.close();
        EXPECT_EQ(errors, "");
        return Json::parse(json, nullptr, false);
    };
    std::int64_t hashed = 0;
    EXPECT_TRUE(together(nullptr, hashed)["catalogue"].is_null());
    EXPECT_GT(hashed, 0);
    EXPECT_EQ(together(&set, hashed), alone);
    const std::int64_t readWhole = read;
    EXPECT_EQ(together(&set, hashed), alone);
    EXPECT_EQ(hashed, 0);
    if (system_reads::available()) {
        // The listing's own walk alone: the whole file is not hashed again.
        const auto size = static_cast<std::int64_t>(file.size());
        EXPECT_GE(readWhole, 2 * size - 65536)
            << "the images' kept hashes: the whole hasher reads them";
        EXPECT_LE(read, size + 65536);
    }
}

// A text that can no longer be written stops the text alone: the JSON of
// the same pass is still the whole document.
TEST(D88ListCoreTest, ATextThatCannotBeWrittenLeavesTheJsonWhole) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "needs /dev/full";
    TempDir dir;
    const Bytes disk = standardDisk(40).build();
    const std::string path = dir.put("chain.d88", concat({disk, standardDisk(3).build(), disk}));
    bool ok = false;
    const Json alone = listJson(path, ok);
    ASSERT_TRUE(ok);
    std::string json, errors;
    {
        d88list::Output textOut(full);
        d88list::Output jsonOut(append, &json);
        d88list::Output err(append, &errors);
        ASSERT_TRUE(reader.open(path.c_str()));
        static d88list::KeptHashes kept;
        kept.clear();
        EXPECT_TRUE(d88list::listTextAndJson(reader, path.c_str(), textOut, jsonOut, err, kept));
        textOut.flush();
        jsonOut.flush();
        reader.close();
        EXPECT_EQ(textOut.error(), ENOSPC);
    }
    std::fclose(full);
    EXPECT_EQ(Json::parse(json, nullptr, false), alone);
    EXPECT_EQ(errors, "");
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

// One image whose 164 tracks each start at their own record of one chain
// of `records` records of 64 KiB, none of whose counts ends a walk.
Bytes chainedTracks(int records) {
    std::vector<SectorRecord> chain;
    for (int k = 0; k < records; ++k) {
        chain.push_back(sector(static_cast<std::uint8_t>(k / 10), 0,
                               static_cast<std::uint8_t>(k % 10 + 1), 3, 0, 65535));
    }
    D88ImageBuilder image;
    image.track(0, chain);
    for (int t = 1; t < 164; ++t) {
        image.trackOffset(t, static_cast<std::uint32_t>(688 + t * (16 + 65535)));
    }
    return image.build();
}

void countBytes(void* context, std::int64_t, const std::uint8_t*, std::int32_t count) {
    *static_cast<std::int64_t*>(context) += count;
}

// A track's walk reads records only up to where the next track starts (or
// the image ends), never on past it to learn where to stop: walked whole,
// the chain is read less than once, where walks of 1024 records from each
// track's start read it some twenty times. The whole listing, its hashes
// and quorbel's runs included, stays within 3 times the file plus 1 MiB.
TEST(D88ListCoreTest, ChainedTracksAreReadUpToTheNextTrackOnly) {
    TempDir dir;
    const Bytes file = chainedTracks(180);
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    const std::string disk = dir.put("chain.d88", file);
    ASSERT_TRUE(reader.open(disk.c_str()));
    static d88list::FileFacts facts;
    d88list::gatherFile(reader, disk.c_str(), facts);
    static d88list::ImageFacts image;
    d88list::gatherImage(reader, facts, 0, image);
    ASSERT_TRUE(image.readable);
    std::int64_t delivered = 0;
    reader.setReadObserver(&countBytes, &delivered);
    delivered = 0;                        // what the reader held before the walks
    const d88list::ReadBudget unbounded;  // not begun: it bounds nothing
    d88list::ImageTracks tracks(reader, facts, image, unbounded);
    d88list::TrackFacts track;
    int walked = 0;
    while (tracks.next(track)) {
        SCOPED_TRACE(track.index);
        const bool last = track.index == 163;
        EXPECT_EQ(track.count, last ? 180 - 163 : 1);
        EXPECT_EQ(track.end, last ? d88list::TrackEnd::kImageEnd : d88list::TrackEnd::kNextTrack);
        ++walked;
    }
    reader.setReadObserver(nullptr, nullptr);
    EXPECT_EQ(walked, 164);
    EXPECT_LE(delivered, size);
    EXPECT_EQ(reader.getFileError(), 0);
    reader.close();

    if (!system_reads::available()) return;
    system_reads::Mender mender;
    ASSERT_TRUE(reader.open(disk.c_str()));
    system_reads::mend();
    std::string listed, errors;
    d88list::Output out(append, &listed);
    d88list::Output err(append, &errors);
    EXPECT_TRUE(d88list::listFile(reader, disk.c_str(), d88list::View::kText, out, err));
    EXPECT_LE(system_reads::bytesDelivered(), 3 * size + 1024 * 1024);
    reader.close();
}

// The selection of image 0 that the cuts make reads its header again when
// the stream no longer holds it: a read that fails there makes each cut's
// reason a read error, never "no image".
TEST(D88ListCoreTest, ASelectionWhoseHeaderReadFailsIsAReadError) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    ASSERT_TRUE(reader.open(disk.c_str()));
    static d88list::FileFacts facts;
    d88list::gatherFile(reader, disk.c_str(), facts);
    // A track far from the file's start takes the stream's window there.
    D88Reader::SectorRecord records[8];
    ASSERT_EQ(reader.listSectors(70, records, 8, nullptr), 5);
    system_reads::failFrom(0, EIO);
    static d88list::CutFacts cuts[d88list::kCutCount];
    d88list::Layout layout;
    int fileError = 0;
    d88list::gatherCuts(reader, facts, cuts, layout, fileError, d88list::ReadBudget{});
    EXPECT_EQ(fileError, EIO);
    for (const d88list::CutFacts& cut : cuts) {
        SCOPED_TRACE(cut.entry->fileName);
        EXPECT_EQ(cut.reason, d88list::StopReason::kReadError);
        EXPECT_FALSE(cut.written);
    }
    reader.close();
}

// A read that fails inside a track ends that track with the read error, in
// the facts and in each view: the text says so, the map marks the track,
// the JSON gives "read error"; never the file's end. The medium gives way
// inside the second header of track 10.
TEST(D88ListCoreTest, ATrackWhoseReadFailedSaysSoInEveryView) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    const std::int64_t track10 = 688 + 10 * 5 * (16 + 1024);
    const std::int64_t failAt = track10 + 16 + 1024 + 8;
    auto listed = [&](d88list::View view) {
        EXPECT_TRUE(reader.open(disk.c_str()));
        system_reads::failFrom(failAt, EIO);
        std::string text, errors;
        d88list::Output out(append, &text);
        d88list::Output err(append, &errors);
        EXPECT_FALSE(d88list::listFile(reader, disk.c_str(), view, out, err));
        out.flush();
        err.flush();
        EXPECT_EQ(errors, "d88list: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
        reader.close();
        system_reads::mend();
        return text;
    };
    const std::string text = listed(d88list::View::kText);
    EXPECT_NE(text.find("\n  track 10 at offset " + std::to_string(track10) +
                        ": 5 0 1 3 (a read of the file failed here)\n"),
              std::string::npos)
        << text;
    const std::string map = listed(d88list::View::kMap);
    EXPECT_NE(map.find("\n   4 .....  .....\n   5 .!     !\n"), std::string::npos) << map;
    const nlohmann::json json = nlohmann::json::parse(listed(d88list::View::kJson), nullptr, false);
    ASSERT_TRUE(json.is_object());
    const nlohmann::json& track = json["images"][0]["tracks"][10];
    EXPECT_EQ(track["index"], 10);
    EXPECT_EQ(track["end"], "read error");
    EXPECT_EQ(track["sectors"].size(), 1u);
}

}  // namespace
