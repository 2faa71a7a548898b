// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Matching an image against the catalogue set: a match needs every hash an
// entry gives, a CRC-32 alone is a conflict, both are listed; the set keeps
// what loaded when a catalogue fails, and stops at its cap.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CatalogFixtures.h"
#include "TestSupport.h"
#include "catalog/CatalogSet.h"

using catalog::Agreement;
using catalog::CatalogError;
using catalog::CatalogSet;
using catalog::Entry;
using catalog::ImageDigests;
using catalog::Lookup;
using catalog::Reason;
using catalog::Status;

namespace {

// Two digits give one byte, so "8b57" becomes 0x8b, 0x57. The caller's buffer must hold half as
// many bytes as there are digits: 20 for a SHA-1. Text that is not hexadecimal makes stoul throw.
void fromHex(const std::string& hex, std::uint8_t* out) {
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
        out[k] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * k, 2), nullptr, 16));
    }
}

// The digests of a disk that is the rom itself.
ImageDigests digestsOf(const FixtureRom& rom, bool withMd5 = true) {
    ImageDigests image{};
    image.size = rom.size;
    // The rom must have a CRC-32, since stoul throws on an empty string; a rom without hashes
    // cannot be used here.
    image.crc32 = static_cast<std::uint32_t>(std::stoul(rom.crc, nullptr, 16));
    fromHex(rom.sha1, image.sha1);
    // A rom without an MD5 leaves the flag false and the bytes zero, so the comparison has to go
    // by the flag.
    image.hasMd5 = withMd5 && !rom.md5.empty();
    if (image.hasMd5) fromHex(rom.md5, image.md5);
    return image;
}

// These roms serve both as catalogue content, through titles(), and as the images looked up,
// through digestsOf(). A change to one therefore changes both sides of a test; tests that need a
// mismatch alter a copy.
const FixtureRom kDiskA{
    "1000-nen Oukoku (Disk A).d88", 348848, "8b578336", madeUpSha1(1), madeUpMd5(1), ""};
const FixtureRom kDiskB{
    "1000-nen Oukoku (Disk B).d88", 348848, "0000a0b1", madeUpSha1(2), madeUpMd5(2), ""};
const FixtureRom kBadDisk{"Bad (Disk A).d88", 348848,       "12345678",
                          madeUpSha1(4),      madeUpMd5(4), "baddump"};
const FixtureRom kCombined{"1000-nen Oukoku.d88", 697696, "c0ffee00", madeUpSha1(3), "", ""};

// As a software list these titles give four entries, and as the text format three. The tests of
// the cap and of file loading depend on those numbers.
std::vector<FixtureSoftware> titles() {
    FixtureSoftware title{"1000nen", "", "1000-nen Oukoku", {}, {kCombined}};
    title.parts = {{"flop1", "Disk A", {kDiskA}}, {"flop2", "Disk B", {kDiskB}}};
    FixtureSoftware bad{"bad", "", "Bad", {{"flop1", "Disk A", {kBadDisk}}}, {}};
    return {title, bad};
}

std::string message(const CatalogError& error) {
    char text[256];
    catalog::formatError(error, text, sizeof text);
    return text;
}

// The expectation prints the parser's message, and the returned value lets the caller's
// ASSERT_TRUE end the test; ASSERT itself cannot be used in a function that returns a value.
bool load(CatalogSet& set, const std::string& text, const char* name = "c.xml") {
    CatalogError error;
    const bool loaded = set.loadBytes(name, text.data(), text.size(), error);
    EXPECT_TRUE(loaded) << message(error);
    return loaded;
}

// "match ENTRY/ROM" or "conflict ENTRY/ROM" for each entry of the lookup.
std::vector<std::string> listed(const CatalogSet& set, const ImageDigests& image) {
    // The range holds the entries with the image's CRC-32, whether or not the other digests agree;
    // agreement() then tells the two kinds apart. Tests that go through here also check that
    // property and the lookup's own totals.
    const Lookup found = set.lookUp(image);
    std::vector<std::string> lines;
    std::size_t matches = 0;
    for (const Entry* e = found.begin; e != found.end; ++e) {
        EXPECT_EQ(e->crc32, image.crc32);
        const catalog::EntryStrings s = set.strings(*e);
        const bool match = catalog::agreement(*e, image) == Agreement::kMatch;
        matches += match ? 1 : 0;
        lines.push_back(std::string(match ? "match " : "conflict ") + std::string(s.catalogue) +
                        ":" + std::string(s.entry) + "/" + std::string(s.rom));
    }
    // The totals reported by lookUp are compared with a count made independently from the entries,
    // so the two ways of judging a match cannot drift apart unnoticed.
    EXPECT_EQ(found.matches, matches);
    EXPECT_EQ(found.conflicts, lines.size() - matches);
    return lines;
}

}  // namespace

// Disk B's CRC-32 occurs once in the list, so the range has a single entry and its strings can be
// checked one by one.
TEST(CatalogMatchTest, AnImageMatchesByItsSizeCrcAndSha1) {
    CatalogSet set;
    ASSERT_TRUE(load(set, softwareListXml("pc8801_flop", "", titles())));
    const Lookup found = set.lookUp(digestsOf(kDiskB));
    ASSERT_EQ(found.end - found.begin, 1);
    EXPECT_EQ(found.matches, 1u);
    EXPECT_EQ(found.conflicts, 0u);
    const catalog::EntryStrings s = set.strings(*found.begin);
    EXPECT_EQ(s.catalogue, "pc8801_flop");
    EXPECT_EQ(s.entry, "1000nen");
    EXPECT_EQ(s.description, "1000-nen Oukoku");
    EXPECT_EQ(s.part, "flop2");
    EXPECT_EQ(s.partId, "Disk B");
    EXPECT_EQ(s.rom, "1000-nen Oukoku (Disk B).d88");
    // A null pointer, not just an empty view, marks a field that the catalogue did not give.
    EXPECT_EQ(s.cloneOf.data(), nullptr);
    EXPECT_EQ(found.begin->status, Status::kGood);
    EXPECT_FALSE(found.begin->combined);
}

TEST(CatalogMatchTest, ACrcOnlyAgreementIsAConflict) {
    CatalogSet set;
    ASSERT_TRUE(load(set, softwareListXml("pc8801_flop", "", titles())));
    ImageDigests image = digestsOf(kDiskA);
    // One flipped bit in the last of the 20 bytes is enough, which shows that the SHA-1 is
    // compared to its end.
    image.sha1[19] ^= 1;
    EXPECT_EQ(listed(set, image), std::vector<std::string>{
                                      "conflict pc8801_flop:1000nen/1000-nen Oukoku (Disk A).d88"});
    // And so is one of size.
    image = digestsOf(kDiskA);
    image.size += 1;
    EXPECT_EQ(listed(set, image), std::vector<std::string>{
                                      "conflict pc8801_flop:1000nen/1000-nen Oukoku (Disk A).d88"});
    // Another CRC-32 finds nothing.
    image = digestsOf(kDiskA);
    // 0x8b578336 becomes 0x8b578236, which no entry has. With the CRC-32 as the key, the unchanged
    // size and SHA-1 do not help.
    image.crc32 ^= 0x100;
    EXPECT_TRUE(listed(set, image).empty());
}

TEST(CatalogMatchTest, MatchesAndConflictsAreBothListedInTheOrderOfLoading) {
    // The text format's catalogue lists Disk A's CRC-32 with another SHA-1.
    FixtureRom impostor = kDiskA;
    // Only the name, SHA-1 and MD5 differ from Disk A; size and CRC-32 stay. With the MD5 cleared,
    // the SHA-1 alone makes the conflict.
    impostor.name = "Other.d88";
    impostor.sha1 = madeUpSha1(99);
    impostor.md5.clear();
    const std::vector<FixtureSoftware> other = {{"other", "", "Other", {{"", "", {impostor}}}, {}}};
    CatalogSet set;
    // The conflicting catalogue is loaded first on purpose: its line must come first in the
    // result, so matches are not moved ahead of conflicts.
    ASSERT_TRUE(load(set, clrmameproText("Other DAT", other)));
    ASSERT_TRUE(load(set, softwareListXml("pc8801_flop", "", titles())));
    ASSERT_TRUE(load(set, datafileXml("NEC - PC-8801", titles())));
    EXPECT_EQ(
        listed(set, digestsOf(kDiskA)),
        (std::vector<std::string>{"conflict Other DAT:other/Other.d88",
                                  "match pc8801_flop:1000nen/1000-nen Oukoku (Disk A).d88",
                                  "match NEC - PC-8801:1000nen/1000-nen Oukoku (Disk A).d88"}));
}

TEST(CatalogMatchTest, AnMd5CountsWhereTheEntryAndTheImageBothGiveIt) {
    CatalogSet set;
    ASSERT_TRUE(load(set, datafileXml("NEC - PC-8801", titles())));
    ImageDigests image = digestsOf(kDiskA);
    ASSERT_TRUE(image.hasMd5);
    EXPECT_EQ(listed(set, image)[0], "match NEC - PC-8801:1000nen/1000-nen Oukoku (Disk A).d88");
    // Size, CRC-32 and SHA-1 still agree, so the MD5 alone turns the match into a conflict.
    image.md5[0] ^= 1;
    EXPECT_EQ(listed(set, image)[0], "conflict NEC - PC-8801:1000nen/1000-nen Oukoku (Disk A).d88");
    // The altered byte stays in place. The match returns only because the flag says that the image
    // has no MD5.
    image.hasMd5 = false;
    EXPECT_EQ(listed(set, image)[0], "match NEC - PC-8801:1000nen/1000-nen Oukoku (Disk A).d88");
    // A software list gives no MD5: the image's is never compared.
    CatalogSet list;
    ASSERT_TRUE(load(list, softwareListXml("pc8801_flop", "", titles())));
    // The image claims an MD5 again, and it is still the altered one, so a comparison with it
    // would show as a conflict.
    image.hasMd5 = true;
    EXPECT_EQ(listed(list, image)[0], "match pc8801_flop:1000nen/1000-nen Oukoku (Disk A).d88");
}

// The combined image belongs to the title and not to one of its parts, hence the null part name
// and the separate count kept for the catalogue.
TEST(CatalogMatchTest, TheCombinedEntryMatchesTheWholeFile) {
    CatalogSet set;
    ASSERT_TRUE(load(set, softwareListXml("pc8801_flop", "", titles())));
    const Lookup found = set.lookUp(digestsOf(kCombined));
    ASSERT_EQ(found.matches, 1u);
    EXPECT_TRUE(found.begin->combined);
    EXPECT_EQ(set.strings(*found.begin).rom, "1000-nen Oukoku.d88");
    EXPECT_EQ(set.strings(*found.begin).part.data(), nullptr);
    EXPECT_EQ(set.catalogue(0).combined, 1u);
}

TEST(CatalogMatchTest, ABadDumpIsSaid) {
    // The three formats are each loaded into a set of their own, so that the one match found must
    // come from the format under test.
    for (const std::string& text : {softwareListXml("l", "", titles()), datafileXml("d", titles()),
                                    clrmameproText("t", titles())}) {
        CatalogSet set;
        ASSERT_TRUE(load(set, text));
        const Lookup found = set.lookUp(digestsOf(kBadDisk));
        // A bad dump still counts as a match when its hashes agree; the status is reported beside
        // the match and does not weaken it.
        ASSERT_EQ(found.matches, 1u);
        EXPECT_EQ(found.begin->status, Status::kBadDump);
        EXPECT_STREQ(catalog::statusKey(found.begin->status), "baddump");
    }
}

TEST(CatalogMatchTest, EveryEntryOfManyCataloguesIsFoundByItsOwnHashes) {
    std::vector<FixtureSoftware> many;
    for (std::uint32_t k = 0; k < 500; ++k) {
        // Every tenth CRC-32 is shared with the next title's, under another SHA-1.
        const std::uint32_t crc = (k / 2) * 0x9E3779B9u;
        // Dividing k by 2 gives titles 2j and 2j + 1 the same CRC-32: 6 and 7 both get 3 x
        // 0x9E3779B9, which wraps to 0xDAA66D2B. The multiplier is odd, so different pairs never
        // collide in 32 bits. Size, SHA-1 and MD5 are made from k itself and tell the two apart.
        many.push_back({"s" + std::to_string(k),
                        "",
                        "Title " + std::to_string(k),
                        {{"flop1",
                          "Disk A",
                          {{"s.d88", 1000 + k, hex8(crc), madeUpSha1(k), madeUpMd5(k), ""}}}},
                        {}});
    }
    CatalogSet set;
    ASSERT_TRUE(load(set, softwareListXml("l", "", many)));
    ASSERT_TRUE(load(set, datafileXml("d", many)));
    ASSERT_TRUE(load(set, clrmameproText("t", many)));
    ASSERT_EQ(set.entryCount(), 1500u);
    // Entries are sorted by CRC-32 and then by loading sequence. This keeps equal CRC-32s in one
    // contiguous run, which a lookup can return as a begin and end pointer, and keeps that run in
    // loading order. The comparison is strict, so no sequence number may repeat within a run.
    for (std::uint32_t k = 1; k < set.entryCount(); ++k) {
        const Entry& a = set.entries()[k - 1];
        const Entry& b = set.entries()[k];
        ASSERT_TRUE(a.crc32 < b.crc32 || (a.crc32 == b.crc32 && a.sequence < b.sequence));
    }
    // Each run has six entries: two titles in three catalogues. The title looked up gives the
    // three matches.
    for (std::uint32_t k = 0; k < 500; ++k) {
        const FixtureRom& rom = many[k].parts[0].roms[0];
        const Lookup found = set.lookUp(digestsOf(rom));
        EXPECT_EQ(found.matches, 3u) << k;
        EXPECT_EQ(found.conflicts, 3u) << k;  // the other title of its pair, in each catalogue
    }
}

// Loading is all or nothing: entries already read from a catalogue that then fails must be taken
// out again, and lookups must work as before.
TEST(CatalogMatchTest, AFailedLoadLeavesTheSetAsItWas) {
    CatalogSet set;
    ASSERT_TRUE(load(set, softwareListXml("pc8801_flop", "", titles())));
    const std::uint32_t entries = set.entryCount();
    // Its entries are read before the fault at its end.
    std::string broken = datafileXml("d", titles());
    broken.resize(broken.size() - 4);
    CatalogError error;
    ASSERT_FALSE(set.loadBytes("broken.dat", broken.data(), broken.size(), error));
    EXPECT_EQ(error.reason, Reason::kExpected);
    EXPECT_EQ(set.catalogueCount(), 1u);
    EXPECT_EQ(set.entryCount(), entries);
    EXPECT_EQ(listed(set, digestsOf(kDiskA)),
              std::vector<std::string>{"match pc8801_flop:1000nen/1000-nen Oukoku (Disk A).d88"});
    // And the next catalogue loads as if the failed one had never come.
    ASSERT_TRUE(load(set, clrmameproText("t", titles())));
    EXPECT_EQ(set.catalogueCount(), 2u);
    EXPECT_EQ(listed(set, digestsOf(kDiskA)).size(), 2u);
    // The second entry of the run comes from the catalogue loaded last, so its strings must
    // resolve to the new catalogue and not to remains of the failed one.
    EXPECT_EQ(set.strings(set.lookUp(digestsOf(kDiskA)).begin[1]).catalogue, "t");
    // A cleared set can still be asked: the lookup finds nothing.
    set.clear();
    EXPECT_EQ(set.catalogueCount(), 0u);
    EXPECT_EQ(set.entryCount(), 0u);
    EXPECT_EQ(set.lookUp(digestsOf(kDiskA)).matches, 0u);
}

// The cap of 2,000,000 entries, reached through a set with a smaller one: a
// set of the real cap would need about 200 MB and several seconds of text
// to reach it, which the suite under the sanitizers cannot spend.
TEST(CatalogMatchTest, TheSetStopsAtItsCap) {
    EXPECT_EQ(CatalogSet().maxEntries(), 2000000u);
    EXPECT_EQ(CatalogSet::kMaxEntries, 2000000u);
    // Four entries fit under the cap of 6, and of the next three only two do: 4 + 3 = 7.
    CatalogSet set(6);
    ASSERT_TRUE(load(set, softwareListXml("l", "", titles())));  // 4 entries
    const std::string text = clrmameproText("t", titles());      // 3 more
    CatalogError error;
    ASSERT_FALSE(set.loadBytes("t.dat", text.data(), text.size(), error));
    EXPECT_EQ(error.reason, Reason::kTooManyEntries);
    // At the third rom of the text, which would be the seventh entry.
    std::size_t at = 0;
    // Each search starts one past the previous hit, so after three rounds the index is at the tab
    // before the third rom.
    for (int k = 0; k < 3; ++k) at = text.find("\trom (", at + 1);
    std::uint32_t line = 1;
    // Lines count from 1, so the number is one more than the line breaks before the rom. The tab
    // takes column 1, which puts the word rom in column 2.
    for (std::size_t k = 0; k < at; ++k) line += text[k] == '\n' ? 1u : 0u;
    EXPECT_EQ(error.line, line);
    EXPECT_EQ(error.column, 2u);
    EXPECT_EQ(message(error), "catalogue t.dat:" + std::to_string(line) +
                                  ":2: more than 6 entries in all catalogues");
    // The two entries that did fit are dropped with the rest of their catalogue.
    EXPECT_EQ(set.entryCount(), 4u);
    EXPECT_EQ(set.catalogueCount(), 1u);
    // Up to the cap exactly is allowed.
    CatalogSet exact(3);
    ASSERT_TRUE(load(exact, text));
    EXPECT_EQ(exact.entryCount(), 3u);
}

TEST(CatalogMatchTest, LoadsAFileWholeAndNamesTheFileItCannotRead) {
    TempDir dir;
    const std::string text = softwareListXml("pc8801_flop", "", titles());
    const std::string path = dir.put("pc88.xml", Bytes(text.begin(), text.end()));
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(set.load(path.c_str(), error)) << message(error);
    EXPECT_EQ(set.entryCount(), 4u);
    EXPECT_EQ(set.lookUp(digestsOf(kDiskA)).matches, 1u);

    const std::string missing = dir.file("missing.xml");
    ASSERT_FALSE(set.load(missing.c_str(), error));
    EXPECT_EQ(error.reason, Reason::kCannotOpen);
    EXPECT_EQ(error.number, ENOENT);
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(message(error), "catalogue " + missing + ": cannot open: " + std::strerror(ENOENT));
    // A directory is reported as a failure to open too, with EISDIR to tell it from a missing
    // file.
    ASSERT_FALSE(set.load(dir.path().c_str(), error));
    EXPECT_EQ(error.reason, Reason::kCannotOpen);
    EXPECT_EQ(error.number, EISDIR);

    // A fault in a file names the file as it was given.
    const std::string bad =
        dir.put("bad.xml", Bytes{'<', 'd', 'a', 't', 'a', 'f', 'i', 'l', 'e', '>'});
    ASSERT_FALSE(set.load(bad.c_str(), error));
    // The position is that of the opening tag, 1:1, and not the end of the text where the missing
    // close is noticed.
    EXPECT_EQ(message(error), "catalogue " + bad + ":1:1: unclosed element \"datafile\"");
    // Three failed loads in a row, two without any text and one with a fault in it, leave only the
    // first catalogue.
    EXPECT_EQ(set.catalogueCount(), 1u);
}
