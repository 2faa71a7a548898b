// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CatalogFixtures.h"

#include <cctype>
#include <cstdio>

namespace {

// Writes one model of software, parts and roms as catalogue text in three forms (an XML software
// list, an XML datafile and clrmamepro blocks) and makes up hex digests to fill it. The two XML
// writers share xmlEscape for text and romAttributes for a rom's fields, while the block format
// has its own quoting and upper-case digits. No function keeps state between calls, so the same
// input gives the same bytes.
std::string upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first. Digits stay as they are: cbf43926 becomes CBF43926.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Appends to a tag that the caller has opened and will close, hence the space before each
// attribute. Name and size are written even when empty or 0, the others only when set. Only the
// name is escaped, so the digests and the status must hold no markup characters.
void romAttributes(std::string& out, const FixtureRom& rom, bool withMd5) {
    out += " name=\"" + xmlEscape(rom.name) + "\" size=\"" + std::to_string(rom.size) + "\"";
    if (!rom.crc.empty()) out += " crc=\"" + rom.crc + "\"";
    if (withMd5 && !rom.md5.empty()) out += " md5=\"" + rom.md5 + "\"";
    if (!rom.sha1.empty()) out += " sha1=\"" + rom.sha1 + "\"";
    if (!rom.status.empty()) out += " status=\"" + rom.status + "\"";
}

}  // namespace

// Goes over the input once, so the ampersand of an entity just written is not escaped again. Bytes
// of UTF-8 above ASCII match no case and pass through unchanged.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string softwareListXml(const std::string& name, const std::string& description,
                            const std::vector<FixtureSoftware>& software) {
    std::string out =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n";
    out += "<softwarelist name=\"" + xmlEscape(name) + "\" description=\"" +
           xmlEscape(description) + "\">\n";
    for (const FixtureSoftware& s : software) {
        out += "\t<software name=\"" + xmlEscape(s.name) + "\"";
        if (!s.cloneOf.empty()) out += " cloneof=\"" + xmlEscape(s.cloneOf) + "\"";
        out += ">\n\t\t<description>" + xmlEscape(s.description) + "</description>\n";
        out += "\t\t<year>1985</year>\n\t\t<publisher>Fixture Soft</publisher>\n";
        out += "\t\t<info name=\"alt_title\" value=\"" + xmlEscape(s.description) + "\"/>\n";
        // A parser that skips comments sees only the roms of the parts below. The md5 is left out
        // here and there, even if the rom has one.
        for (const FixtureRom& rom : s.combined) {
            out += "\t\t<!--rom";
            romAttributes(out, rom, false);
            out += "-->\n";
        }
        for (const FixturePart& part : s.parts) {
            out += "\t\t<part name=\"" + xmlEscape(part.name) + "\" interface=\"floppy_5_25\">\n";
            if (!part.partId.empty()) {
                out +=
                    "\t\t\t<feature name=\"part_id\" value=\"" + xmlEscape(part.partId) + "\"/>\n";
            }
            // The size attribute comes before the roms it covers, so they are summed first: two
            // roms of 348848 bytes give 697696, and a part without roms gives 0.
            std::int64_t size = 0;
            for (const FixtureRom& rom : part.roms) size += rom.size;
            out += "\t\t\t<dataarea name=\"flop\" size=\"" + std::to_string(size) + "\">\n";
            for (const FixtureRom& rom : part.roms) {
                out += "\t\t\t\t<!-- Data CRC16: 11938 -->\n\t\t\t\t<rom";
                romAttributes(out, rom, false);
                out += " offset=\"000000\"/>\n";
            }
            out += "\t\t\t</dataarea>\n\t\t</part>\n";
        }
        out += "\t</software>\n\n";
    }
    out += "</softwarelist>\n";
    return out;
}

// Part names, part ids and combined files leave no trace in this format, and an md5 is written
// where the rom has one.
std::string datafileXml(const std::string& name, const std::vector<FixtureSoftware>& software,
                        const DatafileShape& shape) {
    // The mark has to be the very first bytes of the text, ahead of the XML declaration.
    std::string out = shape.byteOrderMark ? "\xEF\xBB\xBF" : "";
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (shape.doctype) {
        out +=
            "<!DOCTYPE datafile PUBLIC \"-//Fixtures//DTD ROM Management Datafile//EN\" "
            "\"http://example.invalid/datafile.dtd\">\n";
    }
    out += "<datafile>\n\t<header>\n\t\t<name>" + xmlEscape(name) + "</name>\n";
    out += "\t\t<description>" + xmlEscape(name) + " (20260101)</description>\n";
    out += "\t\t<version>20260101</version>\n\t</header>\n";
    // A std::string, since + cannot join two char pointers. The opening and closing tags both take
    // it, so they match.
    const std::string element = shape.element;
    for (const FixtureSoftware& s : software) {
        out += "\t<" + element + " name=\"" + xmlEscape(s.name) + "\"";
        if (!s.cloneOf.empty()) out += " cloneof=\"" + xmlEscape(s.cloneOf) + "\"";
        out += ">\n\t\t<description>" + xmlEscape(s.description) + "</description>\n";
        for (const FixturePart& part : s.parts) {
            for (const FixtureRom& rom : part.roms) {
                out += "\t\t<rom";
                romAttributes(out, rom, true);
                out += "/>\n";
            }
        }
        out += "\t</" + element + ">\n";
    }
    out += "</datafile>\n";
    return out;
}

// Text goes between the quotes as it is, with no escaping, so names and descriptions must hold no
// double quote.
std::string clrmameproText(const std::string& name, const std::vector<FixtureSoftware>& software) {
    std::string out = "clrmamepro (\n\tname \"" + name + "\"\n\tdescription \"" + name +
                      " (20260101)\"\n\tversion 20260101\n\tcomment \"made by the tests\"\n)\n\n";
    for (const FixtureSoftware& s : software) {
        out += "game (\n\tname \"" + s.name + "\"\n\tdescription \"" + s.description + "\"\n";
        if (!s.cloneOf.empty()) out += "\tcloneof \"" + s.cloneOf + "\"\n";
        out += "\tyear 1985\n";
        for (const FixturePart& part : s.parts) {
            for (const FixtureRom& rom : part.roms) {
                out += "\trom ( name \"" + rom.name + "\" size " + std::to_string(rom.size);
                if (!rom.crc.empty()) out += " crc " + upper(rom.crc);
                if (!rom.md5.empty()) out += " md5 " + upper(rom.md5);
                if (!rom.sha1.empty()) out += " sha1 " + upper(rom.sha1);
                // Written without quotes, so the status has to be a single word.
                if (!rom.status.empty()) out += " flags " + rom.status;
                out += " )\n";
            }
        }
        out += ")\n\n";
    }
    return out;
}

// Pads with zeros to a fixed width, so 255 gives 000000ff; the ninth char holds the terminating
// null.
std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// Joins five words of eight digits. The sums wrap modulo 2^32, and as the multiplier is odd, each
// seed has its own first word, so no two seeds share a digest. Seed 0 starts with 00000001 and
// then 00009e38; seed 1 starts with 9e3779b2.
std::string madeUpSha1(std::uint32_t seed) {
    std::string out;
    for (std::uint32_t k = 0; k < 5; ++k) out += hex8(seed * 2654435761u + k * 40503u + 1);
    return out;
}

// The same scheme with four words and other constants; seed 0 starts with 00000007.
std::string madeUpMd5(std::uint32_t seed) {
    std::string out;
    for (std::uint32_t k = 0; k < 4; ++k) out += hex8(seed * 2246822519u + k * 3266489917u + 7);
    return out;
}
