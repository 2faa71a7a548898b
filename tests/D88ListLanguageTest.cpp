// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The two languages of d88list: the text follows the locale or --lang, and
// the JSON follows --lang alone.
#include <cctype>
#include <string>
#include <vector>

#include "D88ListSupport.h"
#include "text/Columns.h"

namespace {

std::vector<SectorRecord> side(int c, int h) {
    std::vector<SectorRecord> records;
    for (int r = 1; r <= 5; ++r) {
        records.push_back(sector(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                                 static_cast<std::uint8_t>(r), 3, 5));
    }
    return records;
}

// CB reads a sector with a data CRC error; OP stops at a short sector; ED's
// track is missing; 100 bytes after the image are too few for a header.
Bytes disk() {
    std::vector<SectorRecord> cb0 = side(4, 0), cb1 = side(4, 1), op0 = side(24, 0);
    cb1[0].status = 0xB0;
    op0[4] = sector(24, 0, 5, 3, 5, 1000);
    return concat(
        {D88ImageBuilder().name("LANG").track(8, cb0).track(9, cb1).track(48, op0).build(),
         Bytes(100, 0)});
}

RunResult listed(const std::vector<std::string>& args, const std::string& dir,
                 std::vector<std::pair<std::string, std::string>> env) {
    RunOptions options;
    options.env = std::move(env);
    std::vector<std::string> all = args;
    all.push_back("disk.d88");
    return runProgram(d88listPath(), all, dir, options);
}

const char* const kEnglish[] = {
    "cuts from image 0, sectors R 1 to 5 on each side:",
    "OP: incomplete: 4 of 12 sectors on the disk, the rest zero bytes; 4 of 12 sectors read",
    "the sector holds 1000 bytes, fewer than 1024",
    "warning: sector 4 1 1 3: data CRC error, its bytes may be wrong",
    "ED: not written: sector 28 0 1 3 (track 56): image 0 has no track 56",
    "remark: bytes ",
};
const char* const kJapanese[] = {
    "ディスクイメージ 0 の各面のセクタ R 1 ～ 5 からの切り出し:",
    "OP: 書き出しますが、不完全です。",
    "セクタのデータは 1000 バイトで、1024 バイトに足りません",
    "警告: セクタ 4 1 1 3: データ CRC エラー、このセクタのバイトは正しくない可能性があります。",
    ("ED: 書き出しません。トラック 56 のセクタ 28 0 1 3: ディスクイメージ 0 にトラック 56 "
     "がありません。"),
    "注記: バイト ",
};

::testing::AssertionResult speaks(const std::string& listing, const char* const (&phrases)[6],
                                  const char* const (&other)[6]) {
    // Lines wrap where a space was: the phrases are compared without spaces.
    auto squeezed = [](const std::string& text) {
        std::string kept;
        for (char c : text) {
            if (c != ' ' && c != '\n') kept += c;
        }
        return kept;
    };
    const std::string joined = squeezed(listing);
    for (const char* phrase : phrases) {
        if (joined.find(squeezed(phrase)) == std::string::npos)
            return ::testing::AssertionFailure() << "no \"" << phrase << "\" in\n" << listing;
    }
    for (const char* phrase : other) {
        if (joined.find(squeezed(phrase)) != std::string::npos)
            return ::testing::AssertionFailure() << "\"" << phrase << "\" in\n" << listing;
    }
    return ::testing::AssertionSuccess();
}

TEST(D88ListLanguageTest, TheTextFollowsTheLocaleAndLangChooses) {
    TempDir dir;
    dir.put("disk.d88", disk());
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        bool japanese;
    } cases[] = {
        {{}, {}, false},
        {{}, {{"LANG", "ja_JP.UTF-8"}}, true},
        {{"--map"}, {{"LANG", "ja_JP.UTF-8"}}, true},
        {{}, {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
        // The first non-empty of the three decides.
        {{}, {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, false},
        {{}, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ja"}}, true},
        {{"--lang", "en"}, {{"LANG", "ja_JP.UTF-8"}}, false},
        {{"--lang", "ja"}, {{"LANG", "C"}}, true},
        {{"--map", "--lang", "ja"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? (c.env.empty() ? "plain" : c.env.back().second)
                                    : c.args.back());
        const RunResult result = listed(c.args, dir.path(), c.env);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(readableText(result.out));
        EXPECT_TRUE(c.japanese ? speaks(result.out, kJapanese, kEnglish)
                               : speaks(result.out, kEnglish, kJapanese));
        // Kana and kanji count 2 columns: no line passes 100.
        for (const std::string& line : lines(result.out)) {
            EXPECT_LE(text::columnsOf(line.data(), line.size()), 100u) << line;
        }
    }
}

TEST(D88ListLanguageTest, TheJsonFollowsLangAlone) {
    TempDir dir;
    dir.put("disk.d88", disk());
    const Json english = parseJson(listed({"--json"}, dir.path(), {{"LANG", "ja_JP.UTF-8"}}).out);
    const Json pinned = parseJson(listed({"--json", "--lang", "en"}, dir.path(), {}).out);
    const Json japanese = parseJson(listed({"--json", "--lang", "ja"}, dir.path(), {}).out);
    ASSERT_TRUE(english.is_object());
    EXPECT_EQ(english, pinned);
    const Json& warning = japanese["cuts"][1]["warnings"][0];
    EXPECT_EQ(english["cuts"][1]["warnings"][0]["text"], "data CRC error, its bytes may be wrong");
    EXPECT_EQ(warning["text"], "データ CRC エラー、このセクタのバイトは正しくない可能性があります");
    // Keys and enumerated values are for scripts: the same in both.
    EXPECT_EQ(japanese["cuts"][0]["stop"], english["cuts"][0]["stop"]);
    EXPECT_EQ(japanese["cuts"][2]["stop"], english["cuts"][2]["stop"]);
    EXPECT_EQ(japanese.size(), english.size());
}

// Disks whose listings between them say most lines of the text view: the
// layout warning on every cut, a write-protected disk of an unknown media
// type, records with each note, a disk of 512-byte sectors that quorbel
// cannot use, tracks that repeat earlier ones, an unformatted track, a
// record cut by the file's end, tracks beyond it, and images that repeat
// one header.
std::vector<std::pair<std::string, Bytes>> manyLines() {
    std::vector<SectorRecord> noted;
    for (int r = 1; r <= 18; ++r) {
        noted.push_back(sector(0, 1, static_cast<std::uint8_t>(r), 2, 18));
    }
    noted[1].dataSize = 300;
    noted[1].data.resize(300);
    noted[2].sectorCount = 0;
    noted[3].deleted = 0x10;
    noted[4].deleted = 0x20;
    noted[5].density = 0x40;
    noted[6].density = 0x11;
    noted[7].status = 0xA0;
    noted[8].status = 0x33;
    D88ImageBuilder small;
    small.name("512").track(0, std::vector<SectorRecord>(noted.begin(), noted.end()));
    for (int t = 1; t < 4; ++t) small.trackOffset(t, 688);  // each the same as track 0
    std::vector<SectorRecord> unformatted(3, sector(1, 0, 1, 2, 0, 0));
    small.track(4, unformatted).track(5, {sector(2, 1, 1, 2, 1)});
    small.trackOffset(6, 688 + 0);  // the same as track 0 again, on its own
    Bytes cutShort = standardDisk().name("CUT").build();
    cutShort.resize(cutShort.size() / 2 + 100);
    const Bytes zeroSize = D88ImageBuilder().name("ZERO").diskSize(0).build();
    return {
        {"layout.d88",
         standardDisk(40, 8).name("EIGHT").writeProtect(0x10).mediaType(0x77).build()},
        {"small.d88", small.build()},
        {"cut.d88", cutShort},
        {"zero.d88", concat({zeroSize, zeroSize, zeroSize})},
        {"lang.d88", disk()},
    };
}

// The fixed pieces of the English phrases (between their arguments and line
// ends) that differ from the Japanese: none may show in a Japanese listing.
std::vector<std::string> englishPieces() {
    // The table's rows, read here as the tool reads them.
    const struct {
        const char* en;
        const char* ja;
    } table[] = {
#define QUORBEL_PHRASE(id, en, ja) {en, ja},
#include "d88list/Phrases.inc"
#undef QUORBEL_PHRASE
    };
    std::vector<std::string> pieces;
    for (const auto& row : table) {
        if (std::string(row.en) == row.ja) continue;
        std::string piece;
        auto keep = [&] {
            const std::size_t first = piece.find_first_not_of(" ,;:()");
            const std::size_t last = piece.find_last_not_of(" ,;:()");
            // A piece of a few letters ("R", " to ") also names a sector.
            if (first != std::string::npos && last - first + 1 >= 5)
                pieces.push_back(piece.substr(first, last - first + 1));
            piece.clear();
        };
        for (const char* at = row.en; *at != '\0'; ++at) {
            if (at[0] == '{' && at[1] >= '1' && at[1] <= '9' && at[2] == '}') {
                keep();
                at += 2;
            } else if (*at == '\n') {
                keep();
            } else {
                piece += *at;
            }
        }
        keep();
    }
    return pieces;
}

// A line with a word of lower-case ASCII letters and nothing but ASCII: a
// sentence left in English. The hashes' lines are digests, and a map's row
// ("   24.0 OOOOO") is its cells.
bool englishSentence(const std::string& line) {
    for (const char* label : {"  CRC32 ", "  SHA-1 ", "  data SHA-1 "}) {
        if (line.rfind(label, 0) == 0) return false;
    }
    const std::size_t label = line.find_first_not_of(' ');
    const std::size_t dot = line.find_first_not_of("0123456789", label);
    if (label != std::string::npos && dot != label && dot + 2 < line.size() && line[dot] == '.' &&
        std::isdigit(static_cast<unsigned char>(line[dot + 1])) && line[dot + 2] == ' ') {
        return false;
    }
    bool word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line[i]) >= 0x80) return false;
        word = word || (i > 0 && std::islower(static_cast<unsigned char>(line[i - 1])) &&
                        std::islower(static_cast<unsigned char>(line[i])));
    }
    return word;
}

TEST(D88ListLanguageTest, AJapaneseListingHasNoEnglishLine) {
    TempDir dir;
    const std::vector<std::string> pieces = englishPieces();
    ASSERT_GT(pieces.size(), 100u);
    for (const auto& [name, bytes] : manyLines()) {
        dir.put(name, bytes);
        for (const bool map : {false, true}) {
            SCOPED_TRACE(name + (map ? " --map" : ""));
            std::vector<std::string> args;
            if (map) args.push_back("--map");
            args.push_back(name);
            RunOptions options;
            options.env = {{"LANG", "ja_JP.UTF-8"}};
            const RunResult result = runProgram(d88listPath(), args, dir.path(), options);
            EXPECT_EQ(result.err, "");
            ASSERT_TRUE(readableText(result.out));
            // An option's name is never translated: the command that
            // lists an image of a chain is named as it is typed.
            std::string words = result.out;
            for (std::size_t at; (at = words.find("d88list --image N")) != std::string::npos;) {
                words.erase(at, 17);
            }
            for (const std::string& piece : pieces) {
                EXPECT_EQ(words.find(piece), std::string::npos) << "\"" << piece << "\" in\n"
                                                                << result.out;
            }
            for (const std::string& line : lines(result.out)) {
                EXPECT_FALSE(englishSentence(line)) << line;
                EXPECT_LE(text::columnsOf(line.data(), line.size()), 100u) << line;
            }
        }
    }
}

}  // namespace
