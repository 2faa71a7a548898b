// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes the catalogue reader's fuzz seeds into a directory: small
// catalogues in the three formats, in the shapes that real ones have, and a
// few that stop at a fault.
#include <cstdio>
#include <string>
#include <vector>

#include "CatalogFixtures.h"

namespace {

// Two titles that share the first disk's CRC-32: a parent with two parts and a combined image, and
// a clone that names the parent. Each output format is written from this same pair.
std::vector<FixtureSoftware> titles() {
    FixtureSoftware title;
    title.name = "1000nen";
    // The text holds a bare ampersand, which XML reserves, and two three-byte UTF-8 characters.
    title.description = "1000-nen Oukoku & \xE6\x97\xA5\xE6\x9C\xAC";
    title.parts = {
        {"flop1",
         "Disk A",
         {{"1000-nen Oukoku (Disk A).d88", 348848, "8b578336", madeUpSha1(1), madeUpMd5(1), ""}}},
        {"flop2",
         "Disk B",
         {{"1000-nen Oukoku (Disk B).d88", 348848, "0000a0b1", madeUpSha1(2), madeUpMd5(2),
           "baddump"}}},
    };
    // The combined size is the sum of both disks: 2 x 348848 = 697696.
    title.combined = {{"1000-nen Oukoku.d88", 697696, "c0ffee00", madeUpSha1(3), "", ""}};
    FixtureSoftware clone;
    clone.name = "1000nena";
    clone.cloneOf = "1000nen";
    clone.description = "1000-nen Oukoku (alt)";
    // The clone's first rom repeats CRC-32 8b578336 under another SHA-1, and its second has no
    // hashes at all.
    clone.parts = {{"flop1",
                    "",
                    {{"alt.d88", 348848, "8b578336", madeUpSha1(4), madeUpMd5(4), ""},
                     {"lost.d88", 348848, "", "", "", "nodump"}}}};
    return {title, clone};
}

// fclose flushes what is still buffered, so its result counts as well; it stands first in the
// return so that the file is closed even after a short write.
bool write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-catalog-fuzz-seeds DIRECTORY\n", stderr);
        return 1;
    }
    const std::string dir = argv[1];
    const std::vector<FixtureSoftware> t = titles();
    // The entity's quoted value contains "]>", as do the comment and the processing instruction
    // after it in part, so the first such pair does not end the DOCTYPE. Entity b refers to a
    // three times. The character reference &#x6c; is the letter l.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist [\n<!ENTITY a \"]>'\">\n";
    laughs += "<!ENTITY b \"&a;&a;&a;\"> <!-- ] --> <?pi ]>?>\n]>\n<softwarelist name=\"&#x6c;\">";
    laughs += "<software name='s'><description><![CDATA[<&>]]>&lt;&#26412;</description>";
    // The only rom stands inside a comment, so this title has no rom element.
    laughs += "<!--rom name=\"all.d88\" size=\"2\" crc=\"00000001\"--></software></softwarelist>\n";
    // The last three inputs break off or fail: elements left open, the undeclared entity foo, and
    // a game block whose single closing parenthesis belongs to its rom.
    const struct {
        const char* name;
        std::string text;
    } seeds[] = {
        {"softwarelist.xml", softwareListXml("pc8801_flop", "NEC PC-8801 disk images", t)},
        {"datafile-machine.dat", datafileXml("NEC - PC-8801", t)},
        {"datafile-game.dat", datafileXml("NEC - PC-8801", t, {false, false, "game"})},
        {"clrmamepro.dat", clrmameproText("NEC - PC-8801", t)},
        {"doctype-entities.xml", laughs},
        {"unclosed-element.xml", "<softwarelist>\n  <software name=\"a\">\n    <rom name=\"x\">\n"},
        {"bad-entity.xml", "<datafile><header><name>A &foo; B</name></header></datafile>"},
        {"unclosed-block.dat", "game ( name \"a\"\n rom ( name x size 1 crc 8B578336 )\n"},
    };
    // The directory must already exist, as fopen does not create it. The first failure ends the
    // run and leaves the earlier seeds in place.
    for (const auto& seed : seeds) {
        if (!write(dir + "/" + seed.name, seed.text)) {
            std::fprintf(stderr, "make-catalog-fuzz-seeds: cannot write %s/%s\n", dir.c_str(),
                         seed.name);
            return 1;
        }
    }
    return 0;
}
