// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Catalogues in the three formats, written as text from one model of disks,
// in the shapes that real catalogues have: for the tests, the fuzz seeds and
// the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FixtureRom {
    std::string name;
    std::int64_t size = 348848;
    std::string crc;     // hex as written; empty: none
    std::string sha1;    // empty: none
    std::string md5;     // empty: none (software lists never give it)
    std::string status;  // empty: none
};

struct FixturePart {
    std::string name;    // e.g. "flop1"
    std::string partId;  // the part_id feature, e.g. "Disk A"; empty: none
    std::vector<FixtureRom> roms;
};

struct FixtureSoftware {
    std::string name;
    std::string cloneOf;  // empty: none
    std::string description;
    std::vector<FixturePart> parts;
    // The combined file of all its disks, kept as a comment in a software list.
    std::vector<FixtureRom> combined;
};

// Text with &, <, >, " and ' as XML's entities.
std::string xmlEscape(const std::string& text);

// <softwarelist name description> with a declaration, a DOCTYPE and a note
// in a comment, each software with its year and publisher, each part with
// its interface, part_id feature and dataarea; combined files as comments
// `<!--rom name=… size=… crc=… sha1=…-->` under the software.
std::string softwareListXml(const std::string& name, const std::string& description,
                            const std::vector<FixtureSoftware>& software);

struct DatafileShape {
    bool byteOrderMark = true;
    bool doctype = true;
    const char* element = "machine";  // or "game"
};

// <datafile> with a <header> (name, description, version), then one
// element for each software, holding the roms of all its parts.
std::string datafileXml(const std::string& name, const std::vector<FixtureSoftware>& software,
                        const DatafileShape& shape = DatafileShape());

// The text format: `clrmamepro ( … )`, then a game block for each software
// with its roms, the hex digits in upper case, a bad dump as `flags baddump`.
std::string clrmameproText(const std::string& name, const std::vector<FixtureSoftware>& software);

// Eight hex digits of `value`, and 40 of a made-up SHA-1 and 32 of an MD5
// that `seed` decides, in lower case.
std::string hex8(std::uint32_t value);
std::string madeUpSha1(std::uint32_t seed);
std::string madeUpMd5(std::uint32_t seed);
