// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88list --dat: a chain's images and the whole file matched against
// catalogues in the three formats, built here from the fixture disks; a
// CRC-32 alone is a conflict; a bad dump is said; a catalogue that fails is
// said with its line and column, and the listing goes on without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CatalogFixtures.h"
#include "D88ListSupport.h"

namespace {

// A title of two disks, chained in one file as collections keep them.
struct Chain {
    // file holds diskA's bytes directly followed by diskB's, so image 0 of a listing is diskA and
    // image 1 is diskB; the tests index by that order.
    Bytes diskA, diskB, file;
};

// Built on the first call and shared as a constant by the tests, so the file that is listed and
// the hashes in the catalogues come from the same bytes.
const Chain& chain() {
    static const Chain built = [] {
        Chain c;
        c.diskA = standardDisk(4).name("OUKOKU A").build();
        c.diskB = standardDisk(3).name("OUKOKU B").build();
        c.file = concat({c.diskA, c.diskB});
        return c;
    }();
    return built;
}

// Size, CRC-32 and SHA-1 are computed from the disk given, so the entry agrees with exactly those
// bytes. A test that wants a disagreement changes a field of the result afterwards.
FixtureRom romOf(const std::string& name, const Bytes& disk) {
    FixtureRom rom;
    rom.name = name;
    rom.size = static_cast<std::int64_t>(disk.size());
    rom.crc = crc32Hex(disk);
    rom.sha1 = sha1Hex(disk);
    return rom;
}

// The title as catalogues list it: each disk a part, the chained file a
// comment of the software list's.
std::vector<FixtureSoftware> titles() {
    // Each call makes a fresh copy, so a test may alter what it gets. parts[0] is disk A and
    // parts[1] is disk B.
    FixtureSoftware title;
    title.name = "1000nen";
    title.description = "1000-nen Oukoku";
    title.parts = {{"flop1", "Disk A", {romOf("1000-nen Oukoku (Disk A).d88", chain().diskA)}},
                   {"flop2", "Disk B", {romOf("1000-nen Oukoku (Disk B).d88", chain().diskB)}}};
    // These are the hashes of the two disks joined, which neither disk has on its own.
    title.combined = {romOf("1000-nen Oukoku.d88", chain().file)};
    return {title};
}

// Runs d88list inside the directory, so catalogues are given by bare name and chain.d88 must have
// been put there first. The options come first, then one --dat for each catalogue in the order
// given, then the file; with no catalogues, no --dat is passed at all.
RunResult listWith(const TempDir& dir, const std::vector<std::string>& catalogues,
                   const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = options;
    for (const std::string& catalogue : catalogues) {
        args.push_back("--dat");
        args.push_back(catalogue);
    }
    args.push_back("chain.d88");
    return d88list(args, dir.path());
}

// A plain substring search that keeps the order of the output. Searching for "catalogue" therefore
// finds matches, conflicts and "no entry" lines alike, and a comparison of the whole result also
// shows that no further such line was printed.
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : joinedLines(text))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// A null becomes the word "null", so an absent part is told from an empty string in the expected
// lines. A value that is neither null nor a string makes get throw.
std::string text(const Json& value) {
    return value.is_null() ? "null" : value.get<std::string>();
}

// "ENTRY PART/PARTID ROM STATUS" of each entry of a JSON catalogue array.
std::vector<std::string> entries(const Json& list) {
    // For disk A in the software list this gives "1000nen flop1/Disk A 1000-nen Oukoku (Disk
    // A).d88 good". Matches and conflicts are both read this way.
    std::vector<std::string> all;
    for (const Json& entry : list) {
        all.push_back(text(entry["entry"]) + " " + text(entry["part"]) + "/" +
                      text(entry["partId"]) + " " + text(entry["rom"]) + " " +
                      text(entry["status"]));
    }
    return all;
}

// Lists one chain against the same titles written in three formats, then checks that the text, the
// map and the Japanese text agree with what the JSON established.
TEST(D88ListCatalogueToolTest, EveryImageOfAChainIsIdentifiedInEachFormat) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    const std::string list = softwareListXml("pc8801_flop", "PC-8801 disks", titles());
    const std::string dat = datafileXml("PC-8801 (TOSEC)", titles());
    const std::string clr = clrmameproText("PC-8801 (clr)", titles());
    dir.put("list.xml", Bytes(list.begin(), list.end()));
    dir.put("datafile.dat", Bytes(dat.begin(), dat.end()));
    dir.put("text.dat", Bytes(clr.begin(), clr.end()));
    // The software list alone is expected to give a part and its label; for the other two formats
    // both are null, and the disk is told by its ROM name.
    const struct {
        const char* file;
        const char* catalogue;
        std::vector<std::string> image0, image1;
    } cases[] = {
        {"list.xml",
         "pc8801_flop",
         {"1000nen flop1/Disk A 1000-nen Oukoku (Disk A).d88 good"},
         {"1000nen flop2/Disk B 1000-nen Oukoku (Disk B).d88 good"}},
        {"datafile.dat",
         "PC-8801 (TOSEC)",
         {"1000nen null/null 1000-nen Oukoku (Disk A).d88 good"},
         {"1000nen null/null 1000-nen Oukoku (Disk B).d88 good"}},
        {"text.dat",
         "PC-8801 (clr)",
         {"1000nen null/null 1000-nen Oukoku (Disk A).d88 good"},
         {"1000nen null/null 1000-nen Oukoku (Disk B).d88 good"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult json = listWith(dir, {c.file}, {"--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        const Json document = parseJson(json.out);
        // Asserted rather than expected, because the lines below index images 0 and 1.
        ASSERT_EQ(document["images"].size(), 2u);
        const Json& first = document["images"][0]["catalogue"];
        const Json& second = document["images"][1]["catalogue"];
        EXPECT_EQ(entries(first["matches"]), c.image0);
        EXPECT_EQ(entries(second["matches"]), c.image1);
        EXPECT_TRUE(first["conflicts"].empty());
        // The catalogue goes by its short name: for the software list "pc8801_flop", not the
        // description "PC-8801 disks".
        EXPECT_EQ(first["matches"][0]["catalogue"], c.catalogue);
        EXPECT_EQ(first["matches"][0]["description"], "1000-nen Oukoku");
    }
    const RunResult listing = listWith(dir, {"list.xml"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    // Three lines for two images: one for each disk, and the last for the whole file, which
    // matches the combined entry.
    EXPECT_EQ(linesWith(listing.out, "catalogue"),
              (std::vector<std::string>{
                  "  catalogue: \"1000-nen Oukoku\", disk flop1 (Disk A), in pc8801_flop",
                  "  catalogue: \"1000-nen Oukoku\", disk flop2 (Disk B), in pc8801_flop",
                  "  catalogue: \"1000-nen Oukoku\", file \"1000-nen Oukoku.d88\", in "
                  "pc8801_flop"}));
    // The map says the same under each image's rows.
    const RunResult map = listWith(dir, {"list.xml"}, {"--map"});
    EXPECT_EQ(linesWith(map.out, "catalogue"), linesWith(listing.out, "catalogue"));
    const RunResult datafile = listWith(dir, {"datafile.dat"});
    // Without a part to name, the text gives the ROM's file name where the software list gave
    // "disk flop2 (Disk B)".
    EXPECT_EQ(linesWith(datafile.out, "Disk B")[0],
              "  catalogue: \"1000-nen Oukoku\", file \"1000-nen Oukoku (Disk B).d88\", in "
              "PC-8801 (TOSEC)");
    // In Japanese too, from the same facts.
    const RunResult japanese = listWith(dir, {"list.xml"}, {"--lang", "ja"});
    // Searched by "flop2", which comes from the catalogue and stays the same in either language.
    EXPECT_EQ(linesWith(japanese.out, "flop2")[0],
              "  カタログ: 「1000-nen Oukoku」、ディスク flop2 (Disk B)、pc8801_flop に掲載。");
}

// Checks both directions of the separation, then the two cases where the whole file has nothing to
// say: no --dat, and a file of a single image.
TEST(D88ListCatalogueToolTest, TheCombinedEntryMatchesTheWholeFileAlone) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    const std::string list = softwareListXml("pc8801_flop", "PC-8801 disks", titles());
    dir.put("list.xml", Bytes(list.begin(), list.end()));
    const RunResult json = listWith(dir, {"list.xml"}, {"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json document = parseJson(json.out);
    // Comparing the full list shows that the combined entry is there and that neither disk's entry
    // is beside it.
    EXPECT_EQ(entries(document["catalogue"]["matches"]),
              std::vector<std::string>{"1000nen null/null 1000-nen Oukoku.d88 good"});
    // An image is offered no combined entry; the whole file no part's.
    for (const Json& image : document["images"]) {
        // A combined entry has a null part, as the expected line above shows, so a part that is
        // not null marks an entry of a single disk. This loop passes on an empty list; the test
        // before this one is what checks that the matches are there.
        for (const Json& entry : image["catalogue"]["matches"]) EXPECT_NE(entry["part"], nullptr);
    }
    const RunResult listing = listWith(dir, {"list.xml"});
    EXPECT_EQ(linesWith(listing.out, "whole file"),
              std::vector<std::string>{"whole file: CRC32 " + crc32Hex(chain().file) + "  SHA-1 " +
                                       sha1Hex(chain().file)});

    // Without --dat nothing of it: no whole file, no catalogue key.
    const RunResult plain = listWith(dir, {}, {"--json"});
    // These runs still have list.xml in their directory; it is the missing --dat that leaves the
    // keys out.
    const Json without = parseJson(plain.out);
    EXPECT_FALSE(without.contains("catalogue"));
    EXPECT_FALSE(without["images"][0].contains("catalogue"));
    EXPECT_EQ(listWith(dir, {}).out.find("whole file"), std::string::npos);

    // A file of one image: its image's line says it all.
    dir.put("chain.d88", chain().diskA);
    // chain.d88 now holds disk A alone, so the same command lists one image.
    const Json single = parseJson(listWith(dir, {"list.xml"}, {"--json"}).out);
    // The key is present but null here, unlike the listing without --dat, which has no such key. A
    // reader of the JSON can tell "no catalogue asked for" from "nothing to add for the whole
    // file".
    EXPECT_TRUE(single["catalogue"].is_null());
    EXPECT_EQ(single["images"][0]["catalogue"]["matches"].size(), 1u);
}

// Uses two catalogues, the conflicting one loaded first, and then that one alone, so that load
// order and the presence of a match are checked apart.
TEST(D88ListCatalogueToolTest, ACrcAloneIsAConflictAndTheMatchDecides) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    std::vector<FixtureSoftware> software = titles();
    // Another title whose disk shares disk A's CRC-32 but not its SHA-1,
    // loaded first: the match still decides, and both are listed.
    FixtureSoftware other;
    other.name = "other";
    other.description = "Other Title";
    FixtureRom shared = romOf("Other.d88", chain().diskA);
    // Only the SHA-1 is replaced. Size and CRC-32 remain disk A's, which is what makes this entry
    // a conflict instead of an entry that has nothing to do with the image.
    shared.sha1 = madeUpSha1(7);
    // The empty label shows as null in the JSON and leaves out the parentheses in the text: "disk
    // flop1, in first_list".
    other.parts = {{"flop1", "", {shared}}};
    const std::string first = softwareListXml("first_list", "", {other});
    const std::string second = softwareListXml("pc8801_flop", "", software);
    dir.put("first.xml", Bytes(first.begin(), first.end()));
    dir.put("second.xml", Bytes(second.begin(), second.end()));

    const Json document = parseJson(listWith(dir, {"first.xml", "second.xml"}, {"--json"}).out);
    const Json& image0 = document["images"][0]["catalogue"];
    EXPECT_EQ(entries(image0["matches"]),
              std::vector<std::string>{"1000nen flop1/Disk A 1000-nen Oukoku (Disk A).d88 good"});
    EXPECT_EQ(entries(image0["conflicts"]),
              std::vector<std::string>{"other flop1/null Other.d88 good"});
    // The shared CRC-32 is disk A's, so disk B must not pick up the conflict.
    EXPECT_TRUE(document["images"][1]["catalogue"]["conflicts"].empty());

    const RunResult listing = listWith(dir, {"first.xml", "second.xml"});
    // The match is printed before the conflict although the conflict's catalogue was loaded first.
    EXPECT_EQ(linesWith(listing.out, "catalogue"),
              (std::vector<std::string>{
                  "  catalogue: \"1000-nen Oukoku\", disk flop1 (Disk A), in pc8801_flop",
                  "  catalogue conflict: \"Other Title\", disk flop1, in first_list: its CRC32 "
                  "agrees, its other hashes do not",
                  "  catalogue: \"1000-nen Oukoku\", disk flop2 (Disk B), in pc8801_flop",
                  "  catalogue: \"1000-nen Oukoku\", file \"1000-nen Oukoku.d88\", in "
                  "pc8801_flop"}));

    // The conflict alone: no match, and the line says no more than that.
    const Json alone = parseJson(listWith(dir, {"first.xml"}, {"--json"}).out);
    EXPECT_TRUE(alone["images"][0]["catalogue"]["matches"].empty());
    EXPECT_EQ(alone["images"][0]["catalogue"]["conflicts"].size(), 1u);
    // The two lines belong to image 1 and to the whole file. Image 0 has its conflict line
    // instead, so it is not said to have no entry.
    EXPECT_EQ(linesWith(listWith(dir, {"first.xml"}).out, "no entry"),
              (std::vector<std::string>{
                  "  catalogue: no entry with these hashes (1 catalogue, 1 disk)",
                  "  catalogue: no entry with these hashes (1 catalogue, 1 disk)"}));
}

// Past 8 matches or 8 conflicts, the rest are counted: the facts' storage
// is fixed, and so is what a view shows of one image.
TEST(D88ListCatalogueToolTest, EntriesBeyondEightOfAKindAreCounted) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    std::vector<FixtureSoftware> software;
    // k runs from 0 to 18: the 10 even copies keep disk A's SHA-1 and match, and the 9 odd ones
    // get another SHA-1 and conflict. Both kinds thus pass the limit of 8, by different amounts.
    for (int k = 0; k < 19; ++k) {
        FixtureSoftware copy;
        copy.name = "copy" + std::to_string(k);
        copy.description = "Copy " + std::to_string(k);
        FixtureRom rom = romOf("a.d88", chain().diskA);
        if (k % 2 == 1)
            rom.sha1 =
                madeUpSha1(static_cast<std::uint32_t>(100 + k));  // 9 conflicts beside 10 matches
        copy.parts = {{"flop1", "", {rom}}};
        software.push_back(copy);
    }
    const std::string list = softwareListXml("many", "", software);
    dir.put("many.xml", Bytes(list.begin(), list.end()));
    const Json document = parseJson(listWith(dir, {"many.xml"}, {"--json"}).out);
    const Json& image0 = document["images"][0]["catalogue"];
    // Asserted, because the eighth match is indexed below.
    ASSERT_EQ(image0["matches"].size(), 8u);
    EXPECT_EQ(image0["conflicts"].size(), 8u);
    // One count covers both kinds: 10 - 8 = 2 matches and 9 - 8 = 1 conflict make 3.
    EXPECT_EQ(image0["leftOut"], 3);
    // In the order of the catalogue; the first decides.
    EXPECT_EQ(image0["matches"][0]["entry"], "copy0");
    // Matches are the even copies, so the eighth of them is 2 * 7 = 14.
    EXPECT_EQ(image0["matches"][7]["entry"], "copy14");
    EXPECT_EQ(image0["conflicts"][0]["entry"], "copy1");
    const RunResult listing = listWith(dir, {"many.xml"});
    // The quote in the searched text keeps out the "no entry" lines of image 1 and of the whole
    // file, and the colon right after "catalogue" keeps out the conflicts.
    EXPECT_EQ(linesWith(listing.out, "catalogue: \"Copy").size(), 8u);
    EXPECT_EQ(linesWith(listing.out, "catalogue conflict: ").size(), 8u);
    EXPECT_EQ(linesWith(listing.out, "not shown"),
              std::vector<std::string>{"  catalogue: entries not shown: 3"});
}

TEST(D88ListCatalogueToolTest, ABadDumpIsSaidPlainly) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    std::vector<FixtureSoftware> software = titles();
    // Marks disk B alone, and does so before either catalogue is written, so both formats carry
    // the same status.
    software[0].parts[1].roms[0].status = "baddump";
    const std::string list = softwareListXml("pc8801_flop", "", software);
    const std::string clr = clrmameproText("PC-8801 (clr)", software);
    dir.put("list.xml", Bytes(list.begin(), list.end()));
    dir.put("text.dat", Bytes(clr.begin(), clr.end()));
    for (const char* file : {"list.xml", "text.dat"}) {
        SCOPED_TRACE(file);
        const RunResult listing = listWith(dir, {file});
        ASSERT_EQ(listing.status, 0) << listing.err;
        const std::vector<std::string> said = linesWith(listing.out, "bad dump");
        ASSERT_EQ(said.size(), 1u) << listing.out;
        // "(Disk B)" is found in both formats: as the part's label in the software list, and
        // within the ROM's file name in the other.
        EXPECT_NE(said[0].find("(Disk B)"), std::string::npos) << said[0];
        const std::string end = "; listed as a bad dump";
        // Compares the tail of the line, so the remark has to close it with nothing after.
        EXPECT_EQ(said[0].substr(said[0].size() - end.size()), end) << said[0];
        const Json document = parseJson(listWith(dir, {file}, {"--json"}).out);
        // The JSON keeps the catalogue's own word, where the text turns it into a phrase.
        EXPECT_EQ(document["images"][1]["catalogue"]["matches"][0]["status"], "baddump");
        EXPECT_EQ(document["images"][0]["catalogue"]["matches"][0]["status"], "good");
    }
    const RunResult japanese = listWith(dir, {"list.xml"}, {"--lang", "ja"});
    EXPECT_EQ(linesWith(japanese.out, "不良ダンプとして掲載されています。").size(), 1u)
        << japanese.out;
}

// Puts a broken catalogue before a good one and a missing one after it, then lists with the broken
// one alone.
TEST(D88ListCatalogueToolTest, AFailedCatalogueIsSaidWithItsPlaceAndTheListingGoesOn) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    const std::string good = softwareListXml("pc8801_flop", "", titles());
    dir.put("good.xml", Bytes(good.begin(), good.end()));
    const std::string bad =
        "<?xml version=\"1.0\"?>\n<softwarelist name=\"x\">\n  <software name=\"a\">\n"
        "    <rom name=\"b\" size=\"1\" crc=\"00000000\">\n</softwarelist>\n";
    dir.put("bad.xml", Bytes(bad.begin(), bad.end()));
    const RunResult result = listWith(dir, {"bad.xml", "good.xml", "missing.dat"});
    // The exit status reports the failure even though the listing itself is complete.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "d88list: catalogue bad.xml:4:5: unclosed element \"rom\"\n"
              "d88list: catalogue missing.dat: cannot open: No such file or directory\n");
    // The listing is whole, and the catalogue that loaded is used.
    EXPECT_NE(result.out.find("images: 2"), std::string::npos) << result.out;
    // Two images and the whole file, as with good.xml alone.
    EXPECT_EQ(linesWith(result.out, "catalogue: \"1000-nen Oukoku\"").size(), 3u) << result.out;
    EXPECT_EQ(linesWith(result.out, "no entry").size(), 0u);
    // The set counts only what loaded.
    const RunResult none = listWith(dir, {"bad.xml"});
    EXPECT_EQ(none.status, 1);
    // With nothing loaded, --dat still has each image and the whole file answered, and the zero
    // counts tell why nothing was found.
    EXPECT_EQ(linesWith(none.out, "no entry"),
              (std::vector<std::string>{
                  "  catalogue: no entry with these hashes (0 catalogues, 0 disks)",
                  "  catalogue: no entry with these hashes (0 catalogues, 0 disks)",
                  "  catalogue: no entry with these hashes (0 catalogues, 0 disks)"}));
    const RunResult json = listWith(dir, {"bad.xml"}, {"--json"});
    EXPECT_EQ(json.status, 1);
    // The messages about catalogues go to the error stream, so standard output must still parse as
    // one document.
    EXPECT_TRUE(parseJson(json.out).is_object());
}

TEST(D88ListCatalogueToolTest, TheCataloguesTextsAreEscaped) {
    TempDir dir;
    dir.put("chain.d88", chain().file);
    std::vector<FixtureSoftware> software = titles();
    // A line feed (a reference) and a bidirectional control in the texts.
    software[0].description =
        "Line&#10;Break \xE2\x80\xAE"
        "evil";
    std::string list = softwareListXml("pc8801_flop", "", software);
    // The fixture escapes the description, which would turn the "&" of "&#10;" into text. Putting
    // the raw description back lets the parser meet a real character reference and yield a line
    // feed. The escaped form must occur in the list exactly as xmlEscape writes it, or replace
    // throws.
    const std::string escaped = xmlEscape(software[0].description);
    list.replace(list.find(escaped), escaped.size(), software[0].description);
    dir.put("list.xml", Bytes(list.begin(), list.end()));
    const RunResult listing = listWith(dir, {"list.xml"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_TRUE(readableText(listing.out));
    // The line feed and each of the control's three bytes appear as \x escapes, so the description
    // cannot break the line or reorder what is displayed.
    EXPECT_EQ(linesWith(listing.out, "flop2")[0],
              "  catalogue: \"Line\\x0ABreak \\xE2\\x80\\xAEevil\", disk flop2 (Disk B), in "
              "pc8801_flop");
    const Json document = parseJson(listWith(dir, {"list.xml"}, {"--json"}).out);
    // Parsing undoes the JSON's escapes, so the original characters must come back, unlike in the
    // text. The literal is split because the "e" of "evil" would otherwise be read as one more hex
    // digit after \xAE.
    EXPECT_EQ(document["images"][0]["catalogue"]["matches"][0]["description"],
              "Line\nBreak \xE2\x80\xAE"
              "evil");
}

// With --dat, d88list's own allocations are the catalogue set's alone; the
// rest is the C library's, as without (D88ListViewsToolTest).
TEST(D88ListCatalogueToolTest, OnlyTheCatalogueSetAllocates) {
    const std::string shim = preloadShim();
    if (shim.empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    const std::map<unsigned long, std::string> functions = functionsOf(d88listPath());
    // Without function names no allocation below could be traced to its place.
    ASSERT_FALSE(functions.empty());
    TempDir dir;
    dir.put("chain.d88", chain().file);
    const std::string list = softwareListXml("pc8801_flop", "", titles());
    dir.put("list.xml", Bytes(list.begin(), list.end()));
    // "--lang" stands for the text view, in Japanese; it takes a value, which is added to the
    // arguments below.
    for (const char* view : {"--json", "--map", "--lang"}) {
        SCOPED_TRACE(view);
        const std::string log = dir.file("allocations.log");
        RunOptions options;
        // The program is run directly here, not through listWith, because the preload library and
        // its log are passed in the environment.
        options.env = {{"LD_PRELOAD", shim}, {"QUORBEL_ALLOC_LOG", log}};
        std::vector<std::string> args = {view, "--dat", "list.xml", "chain.d88"};
        // Inserted right after the option: --lang ja --dat list.xml chain.d88.
        if (std::string(view) == "--lang") args.insert(args.begin() + 1, "ja");
        const RunResult result = runProgram(d88listPath(), args, dir.path(), options);
        ASSERT_EQ(result.status, 0) << result.err;
        std::size_t own = 0;
        for (const std::string& line : allocationsOutsideTheCLibrary(log)) {
            ++own;
            const bool inD88list = line.find(d88listPath()) != std::string::npos;
            EXPECT_TRUE(inD88list) << "allocated outside the C library and d88list: " << line;
            // The function table covers d88list alone, so a line from elsewhere cannot be looked
            // up. It has already failed the test, and the loop goes on to report the others.
            if (!inD88list) continue;
            const std::string function = allocatingFunction(functions, line);
            ASSERT_NE(function, "") << line;
            // rfind with position 0 can match only at the start, so this asks whether the name
            // begins with "catalog::".
            EXPECT_EQ(function.rfind("catalog::", 0), 0u)
                << "allocated outside the catalogue set: " << function;
        }
        // The catalogue's bytes, its entries and the set's list at least.
        EXPECT_GE(own, 3u);
    }
}

}  // namespace
