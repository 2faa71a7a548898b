// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Catalogues of known disks, loaded into one set, and the entries whose
// hashes an image shares.
//
// Formats. Three are read, each told by its content, never by the file's
// name:
// - software lists: XML with the root <softwarelist name description>,
//   holding <software name cloneof> with a <description>, and <part name>
//   with <feature name="part_id" value> and <dataarea> holding
//   <rom name size crc sha1 status>. A comment inside a <software> that
//   reads as a rom (`<!--rom name="x.d88" size="697696" crc="…" sha1="…"-->`)
//   is an entry too, marked combined: the file of all of a title's disks.
//   (A datafile's game or machine is read for such comments the same way.)
// - XML datafiles: the root <datafile>, a <header> with <name> and
//   <description>, then <game name cloneof> or <machine …> holding a
//   <description> and <rom name size crc md5 sha1 status>.
// - the older text format: `clrmamepro ( name "…" … )` then
//   `game ( name "…" description "…" rom ( name "…" size N crc HEX md5 HEX
//   sha1 HEX flags baddump ) )`; game may also be machine or resource.
// Each file is UTF-8, with or without a byte-order mark; an XML file may
// have a declaration (naming UTF-8 or no encoding) and a DOCTYPE, whose
// internal subset is skipped and never expanded. Elements, blocks and fields
// that the formats do not name here are passed over, not refused.
//
// Entries. A rom with a CRC-32 is an entry; one without (a nodump with no
// hashes) can match nothing and is left out. size, md5 and sha1 are each
// optional: hasSize, hasMd5 and hasSha1 say which the catalogue gave. The
// status is good unless the catalogue says baddump or nodump. Hex digits
// are read in either case; a crc, md5 or sha1 that is not 8, 32 or 40 of
// them, or a size that is not a decimal number, stops the load.
//
// Matching. An entry matches an image when its CRC-32 is the image's and
// every other hash the entry gives agrees with the image's: its size, its
// SHA-1, and its MD5 where the image's MD5 is given. An entry whose CRC-32
// agrees but whose size, SHA-1 or MD5 does not is a conflict: a CRC-32
// alone is easily shared by chance or by design. Where an image has both
// matches and conflicts, both are listed, and the match decides what the
// image is. Combined entries match as any other; the caller decides which
// images to offer them (the whole file's).
//
// Faults. A load stops at the first fault with a CatalogError (file, line,
// column, reason, argument), and the set is left as it was before: the
// listing goes on with the catalogues that loaded. Nothing throws; every
// failure is a return value.
//
// Memory. The catalogues are the one place where the tools' memory grows
// with their input, and the set is where it is allocated, with malloc, and
// given back by the set's destruction or clear():
// - each catalogue's file, read whole into memory (a mapping could not be
//   had on every target, and a read is as fast): the names of the entries
//   are offsets into these bytes, which are never changed;
// - for each catalogue, the decoded text of the names whose bytes decoding
//   changes (a reference such as "&amp;", a folded line end);
// - one array of the entries of all catalogues (112 bytes each on a 64-bit
//   target), sorted by CRC-32 and then by the order of loading; it grows by
//   doubling while a catalogue loads and is cut to its size after. It is
//   capped at kMaxEntries, past which a load fails with kTooManyEntries;
// - while a catalogue loads after others, a copy of its new entries, for
//   their merge with the others' in order, given back at the load's end.
// A software list of 50 MB and 139,000 entries thus takes 50 MB and 16 MB.
// Limits of the text: 64 levels of nesting, 32 attributes to an element,
// 65536 bytes to a name or a value as written, kMaxFileSize to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CatalogError.h"
#include "GrowingArray.h"

namespace catalog {

enum class Format : std::uint8_t { kSoftwareList, kDatafile, kClrmamepro };
enum class Status : std::uint8_t { kGood, kBadDump, kNoDump };
enum class Agreement : std::uint8_t { kMatch, kConflict };

// The key of a status in JSON: "good", "baddump", "nodump".
const char* statusKey(Status status);

// Where a name lies: in the catalogue's bytes, or, with kDecoded set in
// length, in the text the set decoded from them. kNoText is a name the
// catalogue does not give (not the same as an empty one).
struct TextSpan {
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDecoded = 0x80000000u;
    std::uint32_t offset = kNoText;
    std::uint32_t length = 0;
};

struct Entry {
    std::uint32_t crc32;
    std::uint32_t sequence;  // the order of loading, over all catalogues
    std::int64_t size;
    std::uint8_t sha1[20];
    std::uint8_t md5[16];
    std::uint32_t catalogue;  // its index in the set
    Status status;
    bool hasSize;
    bool hasSha1;
    bool hasMd5;
    bool combined;         // from a comment of a software list: a title's disks in one file
    TextSpan entry;        // the software's, game's or machine's name
    TextSpan description;  // its description
    TextSpan cloneOf;      // the entry it is a clone of
    TextSpan part;         // the part's name; none in datafiles and the text format
    TextSpan partId;       // the part's part_id feature
    TextSpan rom;          // the rom's name
};

// The hashes of an image (or a whole file) as the listing gives them.
struct ImageDigests {
    std::int64_t size;
    std::uint32_t crc32;
    std::uint8_t sha1[20];
    std::uint8_t md5[16];
    bool hasMd5;  // without it, no entry's MD5 is compared
};

// An entry's texts. A view with a null data() is a text the catalogue does
// not give; the others are UTF-8 without a terminating zero, and may hold
// any character XML allows (a line feed or a tab among them), which a view
// must escape as it needs. They live as long as the set holds the catalogue.
struct EntryStrings {
    std::string_view catalogue;    // the list's or the header's name
    std::string_view entry;        // the software's, game's or machine's name
    std::string_view description;  // the entry's description
    std::string_view cloneOf;
    std::string_view part;  // null in datafiles and the text format, and outside a part
    std::string_view partId;
    std::string_view rom;
};

struct CatalogueInfo {
    Format format;
    std::string_view name;         // the list's or the header's name; null without one
    std::string_view description;  // the list's or the header's; null without one
    std::uint32_t entries;         // its entries, the combined ones included
    std::uint32_t combined;        // of those, the combined ones
};

// The entries with an image's CRC-32, in the order they were loaded, and how
// many of them match and conflict. agreement() tells each.
struct Lookup {
    const Entry* begin = nullptr;
    const Entry* end = nullptr;
    std::size_t matches = 0;
    std::size_t conflicts = 0;
};

// Whether `size` bytes read as the start of a catalogue rather than of a
// disk: the first of them start one of the three formats, and the first
// kLooksLikeCatalogueBytes hold no zero byte. So a page that is given disks
// and catalogues together tells them apart by their content alone; the
// catalogue's load then says what is wrong with one that only starts well.
constexpr std::size_t kLooksLikeCatalogueBytes = 4096;
bool looksLikeCatalogue(const void* bytes, std::size_t size);

// How an entry with the image's CRC-32 stands to it.
Agreement agreement(const Entry& entry, const ImageDigests& image);

class CatalogSet {
  public:
    static constexpr std::uint32_t kMaxEntries = 2000000;
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;

    // `maxEntries` is the cap of the whole set; the tests give a small one
    // to reach it.
    explicit CatalogSet(std::uint32_t maxEntries = kMaxEntries) : maxEntries_(maxEntries) {}
    ~CatalogSet() { clear(); }
    CatalogSet(const CatalogSet&) = delete;
    CatalogSet& operator=(const CatalogSet&) = delete;

    // Reads the file at `path` (UTF-8 on Windows) whole and adds its
    // entries. False, with `error` set and the set as it was, when it cannot
    // be read or is no catalogue; error.file is `path` itself.
    bool load(const char* path, CatalogError& error);
    // The same for a catalogue already in memory, which the set copies; its
    // errors name it `name`. The page hands over a chosen file this way.
    bool loadBytes(const char* name, const void* bytes, std::size_t size, CatalogError& error);
    // The same for a catalogue in `bytes`, allocated with malloc, which the
    // set owns from here on whatever the result: the page hands over the
    // place it read the file into, so that no second copy is made.
    bool adopt(const char* name, char* bytes, std::size_t size, CatalogError& error);
    // Drops every catalogue and gives the memory back.
    void clear();

    std::uint32_t catalogueCount() const { return static_cast<std::uint32_t>(held_.size()); }
    std::uint32_t entryCount() const { return static_cast<std::uint32_t>(entries_.size()); }
    std::uint32_t maxEntries() const { return maxEntries_; }
    CatalogueInfo catalogue(std::uint32_t index) const;

    // Every entry, sorted by CRC-32 and then by the order of loading. The
    // pointers here and in a Lookup hold until the next load or clear; the
    // texts that strings() gives, as long as their catalogue is held.
    const Entry* entries() const { return entries_.data(); }
    Lookup lookUp(const ImageDigests& image) const;
    EntryStrings strings(const Entry& entry) const;

  private:
    // One catalogue's memory and what it says of itself.
    struct Held {
        char* bytes;
        std::size_t size;
        char* decoded;
        Format format;
        TextSpan name;
        TextSpan description;
        std::uint32_t entries;
        std::uint32_t combined;
    };

    std::string_view text(const Held& held, TextSpan span) const;

    std::uint32_t maxEntries_;
    std::uint32_t nextSequence_ = 0;
    GrowingArray<Entry> entries_;
    GrowingArray<Held> held_;
};

}  // namespace catalog
