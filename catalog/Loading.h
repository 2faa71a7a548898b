// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// One catalogue's load in progress, as the format readers see it: the
// catalogue's bytes, the text decoded from them, the set's entries to add
// to, and the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CatalogSet.h"
#include "Failure.h"
#include "GrowingArray.h"
#include "XmlReader.h"

namespace catalog {

struct Loading {
    Loading(const char* catalogueBytes, std::size_t catalogueSize, GrowingArray<Entry>& setEntries,
            std::uint32_t cap, std::uint32_t index, std::uint32_t sequence)
        : bytes(catalogueBytes),
          size(catalogueSize),
          entries(setEntries),
          maxEntries(cap),
          catalogue(index),
          nextSequence(sequence) {}

    const char* bytes;
    std::size_t size;
    GrowingArray<char> decoded;
    GrowingArray<Entry>& entries;
    std::uint32_t maxEntries;
    std::uint32_t catalogue;
    std::uint32_t nextSequence;
    Format format = Format::kClrmamepro;
    TextSpan name;
    TextSpan description;
    std::uint32_t combined = 0;
    Failure failure;

    // Sets the fault, and returns false for the caller to return.
    bool fail(Reason reason, std::size_t offset, std::int64_t number = 0) {
        failure = Failure();
        failure.reason = reason;
        failure.offset = offset;
        failure.number = number;
        return false;
    }
    bool failWith(Reason reason, std::size_t offset, const Piece& argument,
                  std::int64_t number = 0) {
        fail(reason, offset, number);
        failure.argumentOffset = argument.offset;
        failure.argumentLength = argument.length;
        return false;
    }
    // Something else stands where `what` (a fixed literal) should.
    bool failExpected(const char* what, std::size_t offset) {
        fail(Reason::kExpected, offset);
        failure.literal = what;
        return false;
    }
    bool failWith(const Failure& other) {
        failure = other;
        return false;
    }

    // The span of a piece's value: its own bytes when decoding leaves them
    // as they are, otherwise its decoded text, appended to `decoded`.
    bool keep(const Piece& piece, XmlText kind, TextSpan& span);
    // Appends a piece's value to the decoded text, which `span` then ends
    // with: the pieces of one text, split by comments or CDATA sections.
    bool append(const Piece& piece, XmlText kind, TextSpan& span);
    // Adds `entry` (its hashes and texts set) to the set's entries, with its
    // catalogue and its place in the order of loading; `offset` is where a
    // fault is told: the entry past the cap, or no memory.
    bool add(Entry entry, std::size_t offset);
};

// A new entry of no hashes and no texts.
Entry blankEntry();

// The value of exactly 2 × `count` hex digits (either case) into `out`;
// false for any other text.
bool parseHex(const char* text, std::size_t length, std::uint8_t* out, std::size_t count);
// A decimal size, without sign: false for anything else or past 2^63 - 1.
bool parseSize(const char* text, std::size_t length, std::int64_t& size);
// The status a catalogue's word names: baddump, nodump, anything else good.
Status parseStatus(const char* text, std::size_t length);
// A rom being read: the entry it makes when it gives a CRC-32 (0 is a
// CRC-32 like any other, hence the flag).
struct Rom {
    Entry entry;
    bool hasCrc32;
};

// Takes a rom's field into `rom`: name, size, crc, md5, sha1, and status
// (or the text format's flags); any other field is passed over. `value` is
// as the format's reader gave it, read as `kind`. False, with the fault set,
// for a malformed value.
bool takeRomField(Loading& load, Rom& rom, std::string_view field, const Piece& value,
                  XmlText kind);

// The format readers: each reads the whole catalogue into `load`.
bool readXmlCatalogue(Loading& load);
bool readTextCatalogue(Loading& load);

}  // namespace catalog
