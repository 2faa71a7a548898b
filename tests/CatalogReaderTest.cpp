// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The catalogue reader: the three formats, told apart by their content, in
// the shapes that real catalogues have; the XML that they use; and every
// malformed input stopped with its line, column and reason.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CatalogFixtures.h"
#include "catalog/CatalogSet.h"
#include "catalog/XmlReader.h"

using catalog::CatalogError;
using catalog::CatalogSet;
using catalog::Entry;
using catalog::EntryStrings;
using catalog::Format;
using catalog::Reason;
using catalog::Status;

namespace {

// A title of two disks with its combined file, a clone of it with a bad
// dump, and a title whose names need XML's entities.
std::vector<FixtureSoftware> fixtureTitles() {
    // The six roms carry distinct seeds, 1 to 6, for their made-up hashes, so a test can tell from
    // a hash alone which rom it came from. The tests build all three formats from these same
    // titles, so a change here shifts the counts, positions and seeds that they expect.
    FixtureSoftware title;
    title.name = "1000nen";
    title.description = "1000-nen Oukoku";
    title.parts = {
        {"flop1",
         "Disk A",
         {{"1000-nen Oukoku (Disk A).d88", 348848, "8b578336", madeUpSha1(1), madeUpMd5(1), ""}}},
        {"flop2",
         "Disk B",
         {{"1000-nen Oukoku (Disk B).d88", 348848, "0000a0b1", madeUpSha1(2), madeUpMd5(2), ""}}},
    };
    // 697696 bytes is twice 348848, the size of one disk. The empty MD5 and status stand for
    // values that are not given. With the two disks, the clone's two and the last title's one,
    // this file brings a software list to six entries; the other two formats give five.
    title.combined = {{"1000-nen Oukoku.d88", 697696, "c0ffee00", madeUpSha1(3), "", ""}};
    FixtureSoftware clone;
    clone.name = "1000nena";
    clone.cloneOf = "1000nen";
    clone.description = "1000-nen Oukoku (alt)";
    // Disk B repeats the CRC-32 of the first title's Disk B, 0000a0b1, while its SHA-1 differs.
    // That makes a tie in the sort by CRC-32, so the tests can see that equal values keep the
    // order of the file.
    clone.parts = {
        {"flop1",
         "Disk A",
         {{"1000-nen Oukoku (alt) (Disk A).d88", 348848, "12345678", madeUpSha1(4), madeUpMd5(4),
           "baddump"}}},
        {"flop2",
         "Disk B",
         {{"1000-nen Oukoku (alt) (Disk B).d88", 348848, "0000a0b1", madeUpSha1(5), madeUpMd5(5),
           ""}}},
    };
    FixtureSoftware quoted;
    quoted.name = "tomjerry";
    // Without a double quote, which the text format's strings cannot hold.
    quoted.description = "Tom & Jerry <Cheese> 'Chase'";
    // The empty label makes a part without a part_id, which the software list test expects to read
    // back as "(null)". The CRC-32 is in upper case to show that hex digits of either case are
    // read, and as the largest value it sorts last.
    quoted.parts = {
        {"flop1", "", {{"Tom & Jerry.d88", 1024, "FFFFFFFF", madeUpSha1(6), madeUpMd5(6), ""}}}};
    return {title, clone, quoted};
}

// Keeps absent and empty strings apart: a view with a null data pointer is a string that the
// catalogue did not give, while an empty view with a pointer is one given as empty. Comparing the
// views directly would lose this, since two views of length zero are equal whatever they point to.
std::string toText(std::string_view view) {
    return view.data() == nullptr ? "(null)" : std::string(view);
}

// What an entry says, in one line, for comparing formats.
std::string describe(const CatalogSet& set, const Entry& entry) {
    // The hashes are left out of the line, because the formats differ in which of them they give.
    // A test that cares about SHA-1 or MD5 checks the entry's flags and bytes itself.
    const EntryStrings s = set.strings(entry);
    // Eight hex digits and the terminating zero. The format pads with zeros, so 0xa0b1 reads
    // "0000a0b1".
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(entry.crc32));
    return toText(s.catalogue) + " | " + toText(s.entry) + " | " + toText(s.description) + " | " +
           toText(s.cloneOf) + " | " + toText(s.part) + " | " + toText(s.partId) + " | " +
           toText(s.rom) + " | " + crc + " " + std::to_string(entry.size) + " " +
           catalog::statusKey(entry.status) + (entry.combined ? " combined" : "");
}

// Every entry in the set's order.
std::vector<std::string> describeAll(const CatalogSet& set) {
    std::vector<std::string> lines;
    // Goes by index over the set's own array, so the lines show the sorted order and a test that
    // compares them checks the sort as well as the contents.
    for (std::uint32_t k = 0; k < set.entryCount(); ++k) {
        lines.push_back(describe(set, set.entries()[k]));
    }
    return lines;
}

// The default name matters to MalformedInputsStopAtTheirLineAndColumn, which expects "pc88.xml" at
// the head of each message. The length is passed along with the pointer, so texts with zero bytes
// inside, such as the UTF-16 case, arrive whole.
bool load(CatalogSet& set, const std::string& text, CatalogError& error,
          const char* name = "pc88.xml") {
    return set.loadBytes(name, text.data(), text.size(), error);
}

// The full line a user would see, with the file, the position where there is one, and the reason.
// Tests stream it after a failed load, so that a broken fixture explains itself.
std::string message(const CatalogError& error) {
    char text[256];
    catalog::formatError(error, text, sizeof text);
    return text;
}

std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    // Two digits and the terminating zero, rewritten for each byte. A byte such as 0x0a must give
    // "0a" and not "a", or the result would not line up with the 40 or 32 digits it is compared
    // with.
    char two[3];
    for (std::size_t k = 0; k < count; ++k) {
        std::snprintf(two, sizeof two, "%02x", bytes[k]);
        out += two;
    }
    return out;
}

}  // namespace

// Follows the fixture through the richest of the three formats, the one that gives parts, part ids
// and combined files. The whole set is compared as text, so a string attached to the wrong entry
// shows up as well as one that is missing.
TEST(CatalogReaderTest, ReadsASoftwareListWithPartsFeaturesAndCombinedComments) {
    const std::string text =
        softwareListXml("pc8801_flop", "NEC PC-8801 disk images", fixtureTitles());
    CatalogSet set;
    CatalogError error;
    // An assertion and not an expectation, because the lines below read catalogue 0 and entry 0,
    // which a failed load would not have put there.
    ASSERT_TRUE(load(set, text, error)) << message(error);
    ASSERT_EQ(set.catalogueCount(), 1u);
    const catalog::CatalogueInfo info = set.catalogue(0);
    EXPECT_EQ(info.format, Format::kSoftwareList);
    EXPECT_EQ(toText(info.name), "pc8801_flop");
    EXPECT_EQ(toText(info.description), "NEC PC-8801 disk images");
    // The count includes the combined file: five roms in parts and one from a comment. The next
    // line counts that one again on its own.
    EXPECT_EQ(info.entries, 6u);
    EXPECT_EQ(info.combined, 1u);
    // Sorted by CRC-32, ties in the order of the file.
    const std::vector<std::string> expected = {
        "pc8801_flop | 1000nen | 1000-nen Oukoku | (null) | flop2 | Disk B | "
        "1000-nen Oukoku (Disk B).d88 | 0000a0b1 348848 good",
        "pc8801_flop | 1000nena | 1000-nen Oukoku (alt) | 1000nen | flop2 | Disk B | "
        "1000-nen Oukoku (alt) (Disk B).d88 | 0000a0b1 348848 good",
        "pc8801_flop | 1000nena | 1000-nen Oukoku (alt) | 1000nen | flop1 | Disk A | "
        "1000-nen Oukoku (alt) (Disk A).d88 | 12345678 348848 baddump",
        "pc8801_flop | 1000nen | 1000-nen Oukoku | (null) | flop1 | Disk A | "
        "1000-nen Oukoku (Disk A).d88 | 8b578336 348848 good",
        "pc8801_flop | 1000nen | 1000-nen Oukoku | (null) | (null) | (null) | "
        "1000-nen Oukoku.d88 | c0ffee00 697696 good combined",
        "pc8801_flop | tomjerry | Tom & Jerry <Cheese> 'Chase' | (null) | flop1 | (null) | "
        "Tom & Jerry.d88 | ffffffff 1024 good",
    };
    EXPECT_EQ(describeAll(set), expected);
    // The entry that sorts first is Disk B of the first title, since 0000a0b1 is the lowest CRC-32
    // and that title comes before its clone in the file. Its SHA-1 was made from the seed 2.
    const Entry& first = set.entries()[0];
    EXPECT_TRUE(first.hasSize && first.hasSha1);
    EXPECT_FALSE(first.hasMd5);  // software lists give none
    EXPECT_EQ(hexOf(first.sha1, 20), madeUpSha1(2));
}

// The same titles, with either element name that a datafile may use for a title. Both runs must
// give the same entries, so the expectations sit inside the loop and do not mention the element.
TEST(CatalogReaderTest, ReadsADatafileWithItsByteOrderMarkDoctypeAndMachines) {
    for (const char* element : {"machine", "game"}) {
        catalog::CatalogSet set;
        CatalogError error;
        DatafileShape shape;
        shape.element = element;
        const std::string text = datafileXml("NEC - PC-8801", fixtureTitles(), shape);
        // These two checks are on the fixture, not the reader: without them a change to the
        // generator could drop the byte order mark or the DOCTYPE, and the test would go on
        // passing without covering either.
        ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
        ASSERT_NE(text.find("<!DOCTYPE datafile PUBLIC"), std::string::npos);
        ASSERT_TRUE(load(set, text, error, "pc88.dat")) << message(error);
        const catalog::CatalogueInfo info = set.catalogue(0);
        EXPECT_EQ(info.format, Format::kDatafile);
        EXPECT_EQ(toText(info.name), "NEC - PC-8801");
        EXPECT_EQ(toText(info.description), "NEC - PC-8801 (20260101)");
        EXPECT_EQ(info.entries, 5u);  // no combined files
        EXPECT_EQ(info.combined, 0u);
        const Entry& first = set.entries()[0];
        // A datafile has no parts, so part and part id are absent here, though the same rom in a
        // software list has "flop2" and "Disk B".
        EXPECT_EQ(describe(set, first),
                  "NEC - PC-8801 | 1000nen | 1000-nen Oukoku | (null) | (null) | (null) | "
                  "1000-nen Oukoku (Disk B).d88 | 0000a0b1 348848 good");
        // Asserted before the bytes are compared, since the 16 bytes mean something only when the
        // flag is set. The software list made from the same titles leaves this flag unset.
        ASSERT_TRUE(first.hasMd5);
        EXPECT_EQ(hexOf(first.md5, 16), madeUpMd5(2));
        EXPECT_EQ(hexOf(first.sha1, 20), madeUpSha1(2));
        // Position 2 is the clone's Disk A: the two roms with 0000a0b1 come first, then 12345678.
        // It is the one rom that the fixture marks "baddump".
        EXPECT_EQ(set.entries()[2].status, Status::kBadDump);
    }
}

// The third format goes through the same titles. The checks pick the entries at both ends of what
// could go wrong: the last one, with its quotes and XML characters, and the one with a status and
// a parent.
TEST(CatalogReaderTest, ReadsTheTextFormatWithUpperCaseHex) {
    const std::string text = clrmameproText("NEC - PC-8801", fixtureTitles());
    // Confirms that the generated text really has upper-case digits and a status flag, which are
    // what this test is about.
    ASSERT_NE(text.find("crc 8B578336 md5 "), std::string::npos);
    ASSERT_NE(text.find("flags baddump"), std::string::npos);
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(load(set, text, error, "pc88.dat")) << message(error);
    EXPECT_EQ(set.catalogue(0).format, Format::kClrmamepro);
    EXPECT_EQ(toText(set.catalogue(0).name), "NEC - PC-8801");
    ASSERT_EQ(set.entryCount(), 5u);
    const Entry& last = set.entries()[4];
    // "&" and "<" stand for themselves in this format, so the description must come out exactly as
    // it does from XML, where it was written with entities.
    EXPECT_EQ(describe(set, last),
              "NEC - PC-8801 | tomjerry | Tom & Jerry <Cheese> 'Chase' | (null) | (null) | "
              "(null) | Tom & Jerry.d88 | ffffffff 1024 good");
    EXPECT_EQ(hexOf(last.sha1, 20), madeUpSha1(6));
    EXPECT_EQ(hexOf(last.md5, 16), madeUpMd5(6));
    EXPECT_EQ(set.entries()[2].status, Status::kBadDump);
    EXPECT_EQ(toText(set.strings(set.entries()[2]).cloneOf), "1000nen");
}

TEST(CatalogReaderTest, TellsTheFormatByContentNotByName) {
    const std::vector<FixtureSoftware> titles = fixtureTitles();
    // Besides the generated texts there is a datafile with two parts of its shape switched off,
    // and a text that starts at once with a "game" block, after a byte order mark, spaces and a
    // line end. The last has no "clrmamepro" header for the reader to go by.
    const struct {
        std::string text;
        Format format;
    } cases[] = {
        {softwareListXml("list", "", titles), Format::kSoftwareList},
        {datafileXml("dat", titles), Format::kDatafile},
        {datafileXml("dat", titles, {false, false, "game"}), Format::kDatafile},
        {clrmameproText("text", titles), Format::kClrmamepro},
        {"\xEF\xBB\xBF  \r\n game ( name x rom ( name y size 1 crc 00000000 ) )",
         Format::kClrmamepro},
    };
    for (const auto& c : cases) {
        // Each text is loaded under an XML name, a datafile name and one without an extension. Of
        // these fifteen loads several have a name that suggests another format, such as the text
        // format in "pc88.xml", and the contents must win.
        for (const char* name : {"pc88.xml", "pc88.dat", "catalogue"}) {
            CatalogSet set;
            CatalogError error;
            ASSERT_TRUE(load(set, c.text, error, name)) << message(error);
            EXPECT_EQ(set.catalogue(0).format, c.format) << name;
        }
    }
}

// A page given disks and catalogues together tells them apart by their
// bytes: a disk's header holds zero bytes, whatever its name starts with.
TEST(CatalogReaderTest, TellsACatalogueFromADiskByItsBytes) {
    // The check is a quick look before any load, so it may accept a text that later fails to load.
    // It must not accept a disk image, even one whose first bytes read like a root element.
    const std::vector<FixtureSoftware> titles = fixtureTitles();
    std::string disk = "<SOFTWARELIST>";  // a disk name that starts as XML does
    // The name takes 14 bytes and zeros fill the rest up to 688, so a zero byte follows close
    // behind the text that looks like XML.
    disk.resize(688, '\0');
    std::string late(5000, ' ');  // a zero byte past the bytes looked at
    late += '\0';
    // The case with a zero inside "game (  )" gives its length, 10, because a string built from
    // the literal alone would end at that zero. "gamex" shows that a block's name must match as a
    // whole word, and the last two cases that nothing, or a byte order mark with nothing after it,
    // is no catalogue.
    const struct {
        std::string bytes;
        bool catalogue;
    } cases[] = {
        {softwareListXml("list", "", titles), true},
        {datafileXml("dat", titles), true},
        {clrmameproText("text", titles), true},
        {"\xEF\xBB\xBF\n<datafile", true},  // starts well: its load says what is wrong
        {"  <" + late, true},
        {disk, false},
        {std::string("game ( \0 )", 10), false},
        {"gamex ( name y )", false},
        {"plain text", false},
        {"", false},
        {"\xEF\xBB\xBF", false},
    };
    for (const auto& c : cases) {
        // The failing case is named by its first 20 bytes, which keeps the 5000 spaces out of the
        // output. For an empty text substr(0, 20) is valid and gives an empty string.
        EXPECT_EQ(catalog::looksLikeCatalogue(c.bytes.data(), c.bytes.size()), c.catalogue)
            << c.bytes.substr(0, 20);
    }
}

// One small document gathers the XML features, and each expected string below depends on several
// of them at once. When one of these fails, compare it with its source piece by piece to find the
// feature at fault.
TEST(CatalogReaderTest, ReadsTheXmlThatCataloguesUse) {
    // Single quotes, numeric references in both bases, CDATA, a description
    // split by a comment, processing instructions, CR LF line ends, white
    // space in a value as a space, and elements the formats do not name.
    const std::string text =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
        "<?xml-stylesheet href=\"list.xsl\"?>\r\n"
        "<!-- made by hand -->\r\n"
        "<softwarelist name='pc&#x38;8&#48;1_flop' description=\"a&#9;b\r\nc\td&quot;\">\r\n"
        "  <software name=\"t\" supported='no'>\r\n"
        "    <description>One<!-- a note --> &amp; <![CDATA[<Two> & ]]>\r\n"
        "Three &#x65E5;&#26412;</description>\r\n"
        "    <sharedfeat name=\"compatibility\" value=\"PC8801\"/>\r\n"
        "    <part name = \"flop1\" interface=\"floppy_5_25\">\r\n"
        "      <dataarea name=\"flop\" size=\"1\">\r\n"
        "        <rom name='&#xe9;t&#233;.d88' size='1' crc='0000ABCD' sha1='" +
        madeUpSha1(9) +
        "' offset='0' />\r\n"
        "      </dataarea>\r\n"
        "      <feature name=\"part_id\" value=\"Disk &apos;A&apos;\"/>\r\n"
        "    </part>\r\n"
        "  </software>\r\n"
        "</softwarelist>\r\n<!-- the end -->\r\n";
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(load(set, text, error)) << message(error);
    ASSERT_EQ(set.entryCount(), 1u);
    const EntryStrings s = set.strings(set.entries()[0]);
    // The name was written as "pc&#x38;8&#48;1_flop": hexadecimal 38 and decimal 48 are the
    // characters "8" and "0".
    EXPECT_EQ(toText(s.catalogue), "pc8801_flop");
    // Literal white space in a value is a space; a reference to a tab is a tab.
    EXPECT_EQ(toText(set.catalogue(0).description), "a\tb c d\"");
    // The text on both sides of the comment, the entity and the CDATA section are joined into one
    // description. Unlike in an attribute value, the line break stays, as a single line feed. The
    // two references at the end are U+65E5 in hexadecimal and U+672C in decimal, three UTF-8 bytes
    // each.
    EXPECT_EQ(toText(s.description), "One & <Two> & \nThree \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(toText(s.part), "flop1");
    // The feature stands after the rom and its dataarea, so the part id cannot be settled when the
    // rom is read; it has to reach entries that the part already has.
    EXPECT_EQ(toText(s.partId), "Disk 'A'");  // given after the rom
    EXPECT_EQ(toText(s.rom), "\xC3\xA9t\xC3\xA9.d88");
    EXPECT_EQ(set.entries()[0].crc32, 0x0000ABCDu);
}

// Comments are free text, so one that does not make a usable rom is passed over without an error,
// where the same mistake in a real rom element stops the load. This test mixes comments of both
// kinds and checks which become entries.
TEST(CatalogReaderTest, CombinedEntriesAreCommentsThatReadAsRoms) {
    const std::string sha1 = madeUpSha1(7);
    const std::string text =
        "<softwarelist name=\"l\">\n"
        "<!--rom name=\"outside.d88\" size=\"1\" crc=\"00000001\"-->\n"
        "<software name=\"s\">\n"
        "<description>S</description>\n"
        "<!-- Data CRC16: 11938 -->\n"
        "<!--rom name=\"bad.d88\" size=\"1\" crc=\"zz\"-->\n"
        "<!--rom name=\"nohash.d88\" size=\"1\"-->\n"
        "<!--romantic notes-->\n"
        "<!--rom name=\"S &amp; T.d88\" size=\"697696\" crc=\"00000002\" sha1=\"" +
        sha1 +
        "\"-->\n"
        "<!-- <rom name='bare.d88' size=697696 crc=00000003 /> -->\n"
        "<!--rom name=\"A & B.d88\" size=\"2\" crc=\"00000004\"-->\n"
        "</software>\n"
        "</softwarelist>\n";
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(load(set, text, error)) << message(error);
    // Three of the eight comments count. One stands outside a software, one has the bad CRC-32
    // "zz", one has none, and two are plain notes, of which "romantic" merely begins with "rom".
    // The outside one has the lowest CRC-32, so if it were read it would come first.
    ASSERT_EQ(set.entryCount(), 3u);
    // Entities are resolved in these comments, as "S &amp; T" shows, but a lone "&" is kept as it
    // is, and values may go without quotes. In an element, both of these would be errors.
    EXPECT_EQ(describeAll(set), (std::vector<std::string>{
                                    "l | s | S | (null) | (null) | (null) | S & T.d88 | 00000002 "
                                    "697696 good combined",
                                    "l | s | S | (null) | (null) | (null) | bare.d88 | 00000003 "
                                    "697696 good combined",
                                    "l | s | S | (null) | (null) | (null) | A & B.d88 | 00000004 2 "
                                    "good combined",
                                }));
    EXPECT_EQ(hexOf(set.entries()[0].sha1, 20), sha1);
    EXPECT_FALSE(set.entries()[1].hasSha1);

    // A datafile's game is read for them the same way.
    CatalogSet datafile;
    // This datafile has no header, so its catalogue name is absent and the line below starts with
    // "(null)".
    ASSERT_TRUE(load(datafile,
                     "<datafile><game name=\"g\"><!--rom name=\"all.d88\" size=\"2\" "
                     "crc=\"00000005\"--></game></datafile>",
                     error))
        << message(error);
    ASSERT_EQ(datafile.entryCount(), 1u);
    EXPECT_EQ(
        describe(datafile, datafile.entries()[0]),
        "(null) | g | (null) | (null) | (null) | (null) | all.d88 | 00000005 2 good combined");
}

// Separates two things that look alike: a rom with no crc attribute, which cannot be looked up and
// is left out, and a rom whose crc is all zeros, which is an entry like any other.
TEST(CatalogReaderTest, LeavesOutRomsWithoutACrcAndReadsEmptyTexts) {
    const std::string text =
        "<datafile><header><name/></header>"
        "<game name=\"\"><description></description>"
        "<rom name=\"lost.d88\" size=\"1\" status=\"nodump\"/>"
        "<rom name=\"found.d88\" size=\"1\" crc=\"00000000\" status=\"nodump\"/>"
        "<disk name=\"hd\" sha1=\"" +
        madeUpSha1(1) +
        "\"/>"
        "</game></datafile>";
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(load(set, text, error)) << message(error);
    // Left is "found.d88" alone. "lost.d88" has no CRC-32, and the disk element is not a rom,
    // though it has a SHA-1. Neither makes the load fail.
    ASSERT_EQ(set.entryCount(), 1u);
    const EntryStrings s = set.strings(set.entries()[0]);
    // Empty, not absent.
    ASSERT_NE(s.catalogue.data(), nullptr);
    EXPECT_EQ(s.catalogue.size(), 0u);
    ASSERT_NE(s.description.data(), nullptr);
    EXPECT_EQ(s.description.size(), 0u);
    // Only the length is checked for the title's name, which was given as empty; the part below
    // must be absent, since a datafile has none.
    EXPECT_EQ(s.entry.size(), 0u);
    EXPECT_EQ(s.part.data(), nullptr);
    EXPECT_EQ(set.entries()[0].status, Status::kNoDump);
}

// The accepted side of both limits. The malformed inputs hold the other side, at 65 levels and
// 65537 bytes, so a limit moved by one in either direction fails one of the two tests.
TEST(CatalogReaderTest, NestingOf64AndValuesOf65536BytesAreAllowed) {
    std::string deep = "<softwarelist>";
    // Starts at 1 because the root is itself a level: 1 + 63 elements make 64.
    for (int k = 1; k < 64; ++k) deep += "<x>";
    for (int k = 1; k < 64; ++k) deep += "</x>";
    deep += "</softwarelist>";
    std::string longValue = "<softwarelist name=\"" + std::string(65536, 'a') + "\"/>";
    for (const std::string& text : {deep, longValue}) {
        CatalogSet set;
        CatalogError error;
        EXPECT_TRUE(load(set, text, error)) << message(error);
    }
}

namespace {

// One broken text and everything its error must say. Lines and columns count from 1. Columns count
// characters and not bytes: after two characters of three bytes each, a bad byte is at column 3. A
// tab counts as one column.
struct Malformed {
    const char* what;
    std::string text;
    std::uint32_t line;
    std::uint32_t column;
    Reason reason;
    const char* words;  // the reason as formatReason words it
};

// Opens the given number of elements, the root included, and leaves them open, so that a further
// start tag is the first error. For 64 levels that is 14 + 63 * 3 = 203 characters, and the next
// tag stands at column 204.
std::string nested(int levels) {
    std::string text = "<softwarelist>";
    for (int k = 1; k < levels; ++k) text += "<x>";
    return text;
}

std::vector<Malformed> malformedInputs() {
    // Its 40 digits serve as an MD5 that is too long: all of them are hexadecimal, so only the
    // length is wrong.
    const std::string sha1 = madeUpSha1(1);
    return {
        {"unclosed element",
         "<softwarelist>\n  <software name=\"a\">\n    <rom name=\"x\" size=\"1\" "
         "crc=\"00000000\">\n"
         "  </software>\n</softwarelist>\n",
         3, 5, Reason::kUnclosedElement, "unclosed element \"rom\""},
        {"element open at the end", "<softwarelist>\n<software>", 2, 1, Reason::kUnclosedElement,
         "unclosed element \"software\""},
        {"end tag of another element", "<datafile><game name=\"a\"></datafile>", 1, 11,
         Reason::kUnclosedElement, "unclosed element \"game\""},
        {"end tag of nothing", "<datafile></datafile></datafile>", 1, 22, Reason::kUnexpectedEndTag,
         "end tag \"datafile\" closes no element"},
        {"unknown entity", "<datafile>\n<header><name>A &foo; B</name></header></datafile>", 2, 17,
         Reason::kBadEntity, "bad entity \"&foo;\""},
        {"entity without its semicolon", "<datafile name=\"A &amp B\"/>", 1, 19, Reason::kBadEntity,
         "bad entity \"&amp\""},
        {"reference to a control character", "<datafile>&#1;</datafile>", 1, 11, Reason::kBadEntity,
         "bad entity \"&#1;\""},
        {"reference past U+10FFFF", "<datafile>&#x110000;</datafile>", 1, 11, Reason::kBadEntity,
         "bad entity \"&#x110000;\""},
        {"reference to a surrogate", "<datafile a='&#xD800;'/>", 1, 14, Reason::kBadEntity,
         "bad entity \"&#xD800;\""},
        {"long reference cut at a character",
         "<datafile>&#x" + std::string(28, 'A') + "\xE6\x97\xA5;</datafile>", 1, 11,
         Reason::kBadEntity, "bad entity \"&#xAAAAAAAAAAAAAAAAAAAAAAAAAAAA\""},
        {"reference without digits", "<datafile>&#;</datafile>", 1, 11, Reason::kBadEntity,
         "bad entity \"&#;\""},
        {"bare ampersand", "<datafile>\n\tA & B</datafile>", 2, 4, Reason::kBadEntity,
         "bad entity \"&\""},
        {"value without quotes", "<softwarelist name=pc88>", 1, 20, Reason::kBadAttributeQuote,
         "value of attribute \"name\" not in quotes"},
        {"value never closed", "<softwarelist name=\"pc88>\n", 1, 20, Reason::kUnclosedAttribute,
         "unclosed value of attribute \"name\""},
        {"less-than in a value", "<datafile><game name=\"a<b\"/></datafile>", 1, 24,
         Reason::kLessThanInAttribute, "\"<\" in the value of attribute \"name\""},
        {"attribute given twice", "<datafile><game name=\"a\" name=\"b\"/></datafile>", 1, 26,
         Reason::kDuplicateAttribute, "attribute \"name\" given twice"},
        {"attributes without space", "<datafile><game name=\"a\"b=\"c\"/></datafile>", 1, 25,
         Reason::kExpected, "expected white space"},
        {"attribute without a value", "<datafile><game name/></datafile>", 1, 21, Reason::kExpected,
         "expected \"=\""},
        {"tag never closed", "<datafile", 1, 10, Reason::kExpected, "expected \">\""},
        {"depth 65", nested(64) + "<y>", 1, 204, Reason::kTooDeep, "nested deeper than 64 levels"},
        {"value of 64 KiB + 1", "<softwarelist name=\"" + std::string(65537, 'a') + "\"/>", 1, 21,
         Reason::kTooLong, "a name or value longer than 65536 bytes"},
        {"name of 64 KiB + 1", "<" + std::string(65537, 'a') + "/>", 1, 2, Reason::kTooLong,
         "a name or value longer than 65536 bytes"},
        {"text of 64 KiB + 1", "<datafile>\n" + std::string(65536, ' ') + "</datafile>", 1, 11,
         Reason::kTooLong, "a name or value longer than 65536 bytes"},
        {"bad UTF-8", "<softwarelist name=\"\xC3\x28\">", 1, 21, Reason::kBadUtf8,
         "not valid UTF-8"},
        {"bad UTF-8 after wide characters", "<softwarelist>\n\xE6\x97\xA5\xE6\x9C\xAC\xFF", 2, 3,
         Reason::kBadUtf8, "not valid UTF-8"},
        {"overlong UTF-8", "<datafile>\xC0\xAF</datafile>", 1, 11, Reason::kBadUtf8,
         "not valid UTF-8"},
        {"UTF-8 of a surrogate", "<datafile>\xED\xA0\x80</datafile>", 1, 11, Reason::kBadUtf8,
         "not valid UTF-8"},
        {"UTF-8 cut off", "<datafile>\xE6\x97", 1, 11, Reason::kBadUtf8, "not valid UTF-8"},
        {"UTF-16", std::string("\xFF\xFE<\0d\0", 6), 1, 1, Reason::kBadUtf8, "not valid UTF-8"},
        {"control character", "<datafile>\x01</datafile>", 1, 11, Reason::kBadCharacter,
         "character U+0001 is not allowed"},
        {"U+FFFE", "<datafile>\xEF\xBF\xBE</datafile>", 1, 11, Reason::kBadCharacter,
         "character U+FFFE is not allowed"},
        {"unknown format", "hello world\n", 1, 1, Reason::kUnknownFormat,
         "not a software list, an XML datafile or a clrmamepro text"},
        {"unknown format after blank lines", "\n\n  {\"json\": 1}", 3, 3, Reason::kUnknownFormat,
         "not a software list, an XML datafile or a clrmamepro text"},
        {"a block of another format", "emulator ( name x )", 1, 1, Reason::kUnknownFormat,
         "not a software list, an XML datafile or a clrmamepro text"},
        {"empty file", "", 1, 1, Reason::kUnknownFormat,
         "not a software list, an XML datafile or a clrmamepro text"},
        {"another XML document", "<?xml version=\"1.0\"?>\n<html></html>", 2, 1,
         Reason::kUnknownRootElement,
         "root element \"html\" is neither \"softwarelist\" nor \"datafile\""},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- just a note -->\n", 3, 1,
         Reason::kNoRootElement, "no root element"},
        {"second root element", "<datafile/><datafile/>", 1, 12, Reason::kSecondRootElement,
         "a second root element"},
        {"text after the root", "<datafile/>\nx", 2, 1, Reason::kTextOutsideRoot,
         "text outside the root element"},
        {"double hyphen in a comment", "<datafile><!-- a -- b --></datafile>", 1, 18,
         Reason::kDoubleHyphenInComment, "\"--\" inside a comment"},
        {"unclosed comment", "<datafile>\n<!-- a -> </datafile>", 2, 1, Reason::kUnclosedComment,
         "unclosed comment"},
        {"unclosed CDATA", "<datafile><![CDATA[ a ]]</datafile>", 1, 11, Reason::kUnclosedCdata,
         "unclosed CDATA section"},
        {"CDATA outside the root", "<![CDATA[x]]><datafile/>", 1, 1, Reason::kMisplacedCdata,
         "CDATA section outside the root element"},
        {"CDATA end in text", "<datafile>a]]>b</datafile>", 1, 12, Reason::kCdataEndInText,
         "\"]]>\" in text"},
        {"unclosed processing instruction", "<datafile><?pi a ></datafile>", 1, 11,
         Reason::kUnclosedProcessingInstruction, "unclosed processing instruction"},
        {"declaration after the start", "<datafile/>\n<?xml version=\"1.0\"?>", 2, 1,
         Reason::kMisplacedDeclaration, "XML declaration after the start"},
        {"declaration after a space", " <?xml version=\"1.0\"?><datafile/>", 1, 2,
         Reason::kMisplacedDeclaration, "XML declaration after the start"},
        {"declaration without a version", "<?xml encoding=\"UTF-8\"?><datafile/>", 1, 1,
         Reason::kBadDeclaration, "malformed XML declaration"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><datafile/>", 1, 31,
         Reason::kUnsupportedEncoding, "encoding \"ISO-8859-1\" is not UTF-8"},
        {"encoding with a tab, which the message shows as \"?\"",
         "<?xml version=\"1.0\" encoding=\"a\tb\"?><datafile/>", 1, 31,
         Reason::kUnsupportedEncoding, "encoding \"a?b\" is not UTF-8"},
        {"unclosed DOCTYPE", "<!DOCTYPE datafile [\n<!ENTITY a \"]>\">\n", 1, 1,
         Reason::kUnclosedDoctype, "unclosed DOCTYPE"},
        {"DOCTYPE inside the root", "<datafile><!DOCTYPE datafile></datafile>", 1, 11,
         Reason::kMisplacedDoctype, "DOCTYPE after the root element or twice"},
        {"other markup", "<datafile><!ELEMENT x ANY></datafile>", 1, 11, Reason::kExpected,
         "expected a comment, a CDATA section or a DOCTYPE"},
        {"bad crc",
         "<datafile><game name=\"a\"><rom name=\"x\" size=\"1\" "
         "crc=\"12G45678\"/></game></datafile>",
         1, 54, Reason::kBadHash, "crc is not 8 hexadecimal digits"},
        {"short sha1",
         "<datafile><game name=\"a\"><rom crc=\"12345678\" sha1=\"abc\"/></game></datafile>", 1, 52,
         Reason::kBadHash, "sha1 is not 40 hexadecimal digits"},
        {"long md5",
         "<datafile><game name=\"a\"><rom crc=\"12345678\" md5=\"" + sha1 +
             "\"/></game></datafile>",
         1, 51, Reason::kBadHash, "md5 is not 32 hexadecimal digits"},
        {"bad size",
         "<datafile><game name=\"a\"><rom size=\"-1\" crc=\"00000000\"/></game></datafile>", 1, 37,
         Reason::kBadSize, "size is not a number of bytes"},
        {"size past 2^63", "<datafile><game><rom size=\"9223372036854775808\"/></game></datafile>",
         1, 28, Reason::kBadSize, "size is not a number of bytes"},
        // The text format.
        {"unclosed string", "clrmamepro (\n\tname \"abc\n)", 2, 7, Reason::kUnclosedString,
         "unclosed string"},
        {"unclosed block", "game ( name \"a\"\n rom ( name x size 1 crc 00000000 )\n", 1, 1,
         Reason::kUnclosedBlock, "unclosed block \"game\""},
        {"unclosed rom", "game ( name \"a\"\n rom ( name x size 1 crc 00000000\n", 2, 2,
         Reason::kUnclosedBlock, "unclosed block \"rom\""},
        {"bad upper-case hex", "game ( rom ( crc 8B57833G ) )", 1, 18, Reason::kBadHash,
         "crc is not 8 hexadecimal digits"},
        {"bad size in text", "game ( rom ( size 12x crc 00000000 ) )", 1, 19, Reason::kBadSize,
         "size is not a number of bytes"},
        {"close of nothing", "clrmamepro ( name x )\n)", 2, 1, Reason::kUnexpectedClose,
         "\")\" closes no block"},
        {"field without a value", "game ( name )", 1, 13, Reason::kExpected, "expected a value"},
        {"string as a field name", "game ( \"name\" x )", 1, 8, Reason::kExpected,
         "expected a field name"},
        {"block without its parenthesis", "clrmamepro ( )\ngame name", 2, 6, Reason::kExpected,
         "expected \"(\""},
        {"string at the top", "clrmamepro ( )\n\"x\"", 2, 1, Reason::kExpected,
         "expected a block name"},
        {"text nested 65 deep",
         "game ( a " +
             [] {
                 std::string s;
                 // The block "game" is the first level, so the 64th "( b " opens level 65. Its
                 // parenthesis stands after the 9 characters of "game ( a " and 63 groups of 4, at
                 // column 9 + 252 + 1 = 262.
                 for (int k = 0; k < 64; ++k) s += "( b ";
                 return s;
             }(),
         1, 262, Reason::kTooDeep, "nested deeper than 64 levels"},
        {"word of 64 KiB + 1", "game ( name " + std::string(65537, 'w') + " )", 1, 13,
         Reason::kTooLong, "a name or value longer than 65536 bytes"},
        {"control character in text", "game ( name \"a\tb\x7F\x02\" )", 1, 18,
         Reason::kBadCharacter, "character U+0002 is not allowed"},
    };
}

}  // namespace

// Runs the whole table. A new case needs nothing but a row there; its position has to be counted
// by hand, from the text as the compiler sees it, with escapes already turned into bytes.
TEST(CatalogReaderTest, MalformedInputsStopAtTheirLineAndColumn) {
    for (const Malformed& m : malformedInputs()) {
        // Adds the row's description to any failure inside the loop, as the line numbers below are
        // the same for all rows.
        SCOPED_TRACE(m.what);
        CatalogSet set;
        CatalogError error;
        // Ends the test at the first text that loads, because the error would then have nothing to
        // compare.
        ASSERT_FALSE(load(set, m.text, error));
        EXPECT_EQ(error.reason, m.reason);
        EXPECT_EQ(error.line, m.line);
        EXPECT_EQ(error.column, m.column);
        char reason[200];
        catalog::formatReason(error, reason, sizeof reason);
        EXPECT_STREQ(reason, m.words);
        // The whole message is the reason with the file and position put in front, so both
        // functions are held to the same words.
        EXPECT_EQ(message(error), "catalogue pc88.xml:" + std::to_string(m.line) + ":" +
                                      std::to_string(m.column) + ": " + m.words);
        // A failed load must leave nothing behind in the set, not even the roms that were read
        // before the error.
        EXPECT_EQ(set.catalogueCount(), 0u);
        EXPECT_EQ(set.entryCount(), 0u);
    }
}

// An error carries its argument in a buffer of fixed size inside itself, so a long name has to be
// shortened. The cut must not split a character, or the message would no longer be valid UTF-8.
TEST(CatalogReaderTest, TheArgumentOfAnErrorIsCutAtACharacter) {
    // A name of 40 two-byte characters: the copy ends at a character with "…".
    std::string name;
    for (int k = 0; k < 40; ++k) name += "\xC3\xA9";
    // The root element's name is the argument of kUnknownRootElement, which makes it an easy way
    // to get a long one: 40 characters, 80 bytes.
    const std::string text = "<" + name + "/>";
    CatalogSet set;
    CatalogError error;
    ASSERT_FALSE(load(set, text, error));
    EXPECT_EQ(error.reason, Reason::kUnknownRootElement);
    const std::string argument = error.argument;
    // Less than the size, and not equal to it, as the terminating zero needs a byte too.
    EXPECT_LT(argument.size(), CatalogError::kArgumentSize);
    ASSERT_GE(argument.size(), 3u);
    // The last three bytes are the UTF-8 form of the one character "…". The assertion above keeps
    // the subtraction from wrapping below zero.
    EXPECT_EQ(argument.substr(argument.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(argument.substr(0, argument.size() - 3), name.substr(0, argument.size() - 3));
    // What is left of the name must be a whole number of two-byte characters. An odd length would
    // mean that the last one lost its second byte.
    EXPECT_EQ((argument.size() - 3) % 2, 0u);
}

// Goes through the reasons by number, so it counts on the enumeration having no gaps and on
// kUnexpectedClose as its end. A reason declared after that one is not checked until the bound
// here is moved.
TEST(CatalogReaderTest, EveryReasonHasItsWords) {
    for (int k = 0; k <= static_cast<int>(Reason::kUnexpectedClose); ++k) {
        CatalogError error;
        error.file = "c.xml";
        error.reason = static_cast<Reason>(k);
        // The number and the argument are filled in for every reason, so that wordings that use
        // them have something to show.
        error.number = 2;
        std::snprintf(error.argument, sizeof error.argument, "arg");
        char text[200];
        const std::size_t length = catalog::formatReason(error, text, sizeof text);
        // The length returned and the text written must agree, which also shows that 200 bytes are
        // enough for these wordings.
        EXPECT_EQ(length, std::strlen(text));
        EXPECT_GT(length, 3u) << k;
        // "unknown reason" in the text would mean a reason with no wording of its own, and a "%"
        // on the next line a conversion left unfilled.
        EXPECT_EQ(std::string(text).find("unknown reason"), std::string::npos) << k;
        EXPECT_EQ(std::string(text).find('%'), std::string::npos) << k;
    }
    CatalogError error;
    error.file = "missing.xml";
    // A file that cannot be opened has no position, so the message goes from the file name
    // straight to the reason. The number is an errno value here, and its words come from strerror.
    error.reason = Reason::kCannotOpen;
    error.number = ENOENT;
    EXPECT_EQ(message(error),
              std::string("catalogue missing.xml: cannot open: ") + std::strerror(ENOENT));
    // Cut short as snprintf cuts, with the whole length told.
    char small[12];
    // Twelve bytes hold 11 characters and the terminating zero: "catalogue" and its space are 10,
    // and the "m" of "missing.xml" is the 11th. The length returned is that of the full message,
    // so a caller can tell that it was cut.
    const std::size_t length = catalog::formatError(error, small, sizeof small);
    EXPECT_STREQ(small, "catalogue m");
    EXPECT_EQ(length, message(error).size());
}

namespace {

// A catalogue whose DOCTYPE defines the entities of the "billion laughs":
// each of ten levels ten references to the one below, 10^9 copies of "lol"
// in all, and `padding` further definitions, so that the subset itself is
// large. `body` follows it.
std::string withLaughs(const std::string& body, int padding) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist [\n  <!ENTITY lol0 \"lol\">\n";
    // Level 1 is ten references to lol0, level 2 ten to level 1, and so on, so that lol9 stands
    // for 10^9 times the three letters of lol0 while its own definition takes one short line.
    for (int level = 1; level <= 9; ++level) {
        text += "  <!ENTITY lol" + std::to_string(level) + " \"";
        for (int k = 0; k < 10; ++k) text += "&lol" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    // Each of these lines also has "]>" inside a comment, which must not be taken for the end of
    // the DOCTYPE. The processing instruction after the loop does the same; the real end is the
    // "]>" on a line of its own.
    for (int k = 0; k < padding; ++k) {
        text += "  <!ENTITY pad" + std::to_string(k) + " '&lol9;&lol9;&lol9;&lol9;'> <!-- ]> -->\n";
    }
    text += "  <!ELEMENT softwarelist (software*)>\n  <?pi ]> ?>\n]>\n";
    return text + body;
}

// The shortest of five loads, in seconds.
double fastestLoad(const std::string& text, bool expectLoaded) {
    // Takes the minimum because other work on the machine can only add to a run's time, so the
    // smallest of several is the closest to the real cost.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // A new set for each run, so that no run pays for the entries of the one before.
        CatalogSet set;
        CatalogError error;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = load(set, text, error);
        // The clock is read before the result is checked, which keeps the checking and the message
        // out of the time.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(loaded, expectLoaded) << message(error);
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

TEST(CatalogReaderTest, EntityDefinitionsAreNeverExpanded) {
    std::vector<FixtureSoftware> many;
    // Gives the 3000 roms their index as CRC-32, so no two are equal and the sorted order is the
    // order of the titles.
    for (std::uint32_t k = 0; k < 3000; ++k) {
        many.push_back({"s" + std::to_string(k),
                        "",
                        "Title " + std::to_string(k),
                        {{"flop1", "Disk A", {{"s.d88", 348848, hex8(k), madeUpSha1(k), "", ""}}}},
                        {}});
    }
    std::string body = softwareListXml("pc8801_flop", "", many);
    // Cuts off what stands before the root element, because withLaughs writes its own XML
    // declaration and DOCTYPE. A second declaration after the start would be an error.
    body = body.substr(body.find("<softwarelist"));
    const std::string laughs = withLaughs(body, 20000);
    // Makes sure that the definitions are large enough for the times below to say something. A
    // padding line has at least 56 bytes, so 20000 of them come to more than 1.1 million.
    ASSERT_GT(laughs.size(), body.size() + 1000000);

    // The same entries with the definitions as without.
    CatalogSet plain, defined;
    CatalogError error;
    ASSERT_TRUE(load(plain, body, error)) << message(error);
    ASSERT_TRUE(load(defined, laughs, error)) << message(error);
    EXPECT_EQ(describeAll(defined), describeAll(plain));

    // A reference to one of them is a bad entity, found at once: expanded,
    // it would be 3 GB.
    std::string referenced = withLaughs(body, 0);
    // The "<" in the search belongs to the end tag and keeps "Title 10" and the like from
    // matching. It is not among the 7 characters replaced, so the element stays well formed and
    // the reference is its only fault.
    referenced.replace(referenced.find("Title 1<"), 7, "&lol9;");
    ASSERT_FALSE(load(defined, referenced, error));
    EXPECT_EQ(error.reason, Reason::kBadEntity);
    // The argument is the reference as written, with its "&" and ";", and not the text it was
    // defined as.
    EXPECT_STREQ(error.argument, "&lol9;");

    // And the time: a megabyte of definitions costs what a megabyte of the
    // catalogue's own text costs, at most, so the two load in about the same
    // time. The bound leaves room for a loaded machine or an emulator (CI runs
    // this under qemu, beside other tests); any expansion would cost
    // thousands of times as much.
    const double without = fastestLoad(body, true);
    // All three times are taken on the same machine in the same run and compared with each other,
    // so the test does not depend on how fast the machine is.
    const double with = fastestLoad(laughs, true);
    const double failing = fastestLoad(referenced, false);
    // The added tenth of a second matters when the plain load is very short: at 5 ms the bound is
    // 0.12 s and not 0.02 s, which a single interruption could exceed.
    EXPECT_LT(with, 4 * without + 0.1) << "with " << with << " s, without " << without << " s";
    EXPECT_LT(failing, 4 * without + 0.1);
}

// Compares two texts that differ in the feature's name alone. If the one with part_id took much
// longer, the extra time would come from handing the part id to the roms.
TEST(CatalogReaderTest, AFeatureAfterEachRomCostsNoMoreThanAnyOtherElement) {
    // One part of many roms, each followed by a part_id feature, which
    // names the part's every rom: it must not cost a pass over them each.
    const auto part = [](const char* feature) {
        std::string text = "<softwarelist><software name=\"s\"><part name=\"flop1\">";
        // With 15000 pairs, going over all the part's earlier roms at each feature would take
        // 15000 * 15001 / 2 steps, about 112 million, which would stand out clearly from one pass.
        for (std::uint32_t k = 0; k < 15000; ++k) {
            text += "<rom name=\"r.d88\" size=\"1\" crc=\"" + hex8(k) + "\"/><feature name=\"" +
                    feature + "\" value=\"Disk " + std::to_string(k) + "\"/>";
        }
        return text + "</part></software></softwarelist>";
    };
    const std::string partIds = part("part_id");
    const std::string others = part("compat");
    CatalogSet set;
    CatalogError error;
    ASSERT_TRUE(load(set, partIds, error)) << message(error);
    ASSERT_EQ(set.entryCount(), 15000u);
    // Entry 0 is the part's first rom, with CRC-32 0, and it must carry the value given last,
    // 14999 features after its own. This keeps the speed from being bought with a wrong answer.
    EXPECT_EQ(toText(set.strings(set.entries()[0]).partId), "Disk 14999");  // the last one given
    const double withPartIds = fastestLoad(partIds, true);
    const double withOthers = fastestLoad(others, true);
    // Twice the time of the other text, and 20 ms more so that small variations in short loads do
    // not decide the result.
    EXPECT_LT(withPartIds, 2 * withOthers + 0.02)
        << "part_id " << withPartIds << " s, others " << withOthers << " s";
}
