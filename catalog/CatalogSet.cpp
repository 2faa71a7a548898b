// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CatalogSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Loading.h"
#include "Text.h"
#include "d88/SystemFile.h"

namespace catalog {

namespace {

// Turns a catalogue's bytes into entries that an image's hashes can be looked up in. A path or a
// caller's buffer ends as one malloc'd block in adopt(), which checks the text, picks a reader by
// content and lets it push entries onto the array all catalogues share. The readers fill entries
// through takeRomField() and Loading's methods, and names stay offsets into the block or into
// decoded text. adopt() finishes every step that can fail before it reorders anything, so a failed
// load only cuts the array back. Lookups are binary searches that rely on the order by CRC-32 and
// sequence.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Each entry in a set has its own sequence, so this order has no ties and an unstable sort still
// gives one fixed result.
bool earlier(const Entry& a, const Entry& b) {
    return a.crc32 != b.crc32 ? a.crc32 < b.crc32 : a.sequence < b.sequence;
}

// `text` is a run inside a larger buffer with no zero at its end, so the lengths are compared
// before the bytes.
bool equalText(const char* text, std::size_t length, const char* literal) {
    return length == std::strlen(literal) && std::memcmp(text, literal, length) == 0;
}

// Copies `length` bytes of valid UTF-8 into the error's argument, cut at a
// character's end with "…" where they do not fit, and with "?" for a
// control character: a message is one line.
void copyArgument(CatalogError& error, const char* text, std::size_t length) {
    // The last byte of the argument is kept for the terminating zero.
    constexpr std::size_t kRoom = CatalogError::kArgumentSize - 1;
    std::size_t take = length;
    bool cut = false;
    if (take > kRoom) {
        // Three bytes are set aside for the ellipsis. The loop then steps back while the first
        // byte left out is a continuation byte, so a character that straddles the cut is dropped
        // whole.
        take = kRoom - 3;
        while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
        cut = true;
    }
    for (std::size_t k = 0; k < take; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        error.argument[k] = c < 0x20 || c == 0x7F ? '?' : text[k];
    }
    if (cut) {
        std::memcpy(error.argument + take, "\xE2\x80\xA6", 3);
        take += 3;
    }
    error.argument[take] = '\0';
}

// Starts from a fresh error, so no line, column or argument of an earlier failure survives;
// adopt() adds those afterwards where it has them.
void setError(CatalogError& error, const char* name, Reason reason, std::int64_t number = 0) {
    error = CatalogError();
    error.file = name;
    error.reason = reason;
    error.number = number;
}

enum class Start : std::uint8_t { kNone, kXml, kText };

// How `bytes` start: as XML when the first character after a byte-order
// mark and white space is "<", as the text format when it is one of that
// format's blocks, else as neither. `at` is where that character lies.
Start startOf(const char* bytes, std::size_t size, std::size_t& at) {
    at = byteOrderMarkLength(bytes, size);
    while (at < size && isSpace(bytes[at])) ++at;
    if (at < size && bytes[at] == '<') return Start::kXml;
    // The word ends at white space or at "(", so "game(" and "game (" read the same.
    std::size_t end = at;
    while (end < size && !isSpace(bytes[end]) && bytes[end] != '(') ++end;
    std::size_t open = end;
    while (open < size && isSpace(bytes[open])) ++open;
    // A block's name counts only with a "(" after it: a note that begins "game over" is not taken
    // for a catalogue.
    if (open < size && bytes[open] == '(') {
        for (const char* block : {"clrmamepro", "game", "machine", "resource"}) {
            if (equalText(bytes + at, end - at, block)) return Start::kText;
        }
    }
    return Start::kNone;
}

// Which reader a catalogue's text is for. False, with the fault set, when
// it starts as no format does.
bool chooseReader(Loading& load, bool& xml) {
    std::size_t at = 0;
    const Start start = startOf(load.bytes, load.size, at);
    xml = start == Start::kXml;
    if (start != Start::kNone) return true;
    // `at` is the first character after the mark and white space, so the error points at what was
    // not recognised.
    return load.fail(Reason::kUnknownFormat, at);
}

}  // namespace

bool looksLikeCatalogue(const void* bytes, std::size_t size) {
    const char* text = static_cast<const char*>(bytes);
    // No catalogue's text holds a zero byte; a D88 header holds several,
    // after a disk name that may well start with "<".
    const std::size_t head = size < kLooksLikeCatalogueBytes ? size : kLooksLikeCatalogueBytes;
    // Empty input is refused here, and the search for a zero byte covers only the head, however
    // large the input is.
    if (head == 0 || std::memchr(text, 0, head) != nullptr) return false;
    std::size_t at = 0;
    return startOf(text, size, at) != Start::kNone;
}

const char* statusKey(Status status) {
    switch (status) {
        case Status::kBadDump:
            return "baddump";
        case Status::kNoDump:
            return "nodump";
        case Status::kGood:
            break;
    }
    return "good";
}

Entry blankEntry() {
    // Zero hashes and flags; every text a TextSpan of none.
    Entry entry{};
    entry.status = Status::kGood;
    return entry;
}

// Needs exactly two digits for each byte of `out`. A bad digit is found only on reaching it, so
// after a false result `out` may be partly written.
bool parseHex(const char* text, std::size_t length, std::uint8_t* out, std::size_t count) {
    if (length != 2 * count) return false;
    for (std::size_t k = 0; k < length; ++k) {
        const char c = text[k];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        // An even position assigns the high half, which clears the old byte, and an odd one adds
        // the low half: "1F" gives 0x10, then 0x1F.
        if (k % 2 == 0) {
            out[k / 2] = static_cast<std::uint8_t>(digit << 4);
        } else {
            out[k / 2] = static_cast<std::uint8_t>(out[k / 2] | digit);
        }
    }
    return true;
}

bool parseSize(const char* text, std::size_t length, std::int64_t& size) {
    // The limit counts digits as written, leading zeros included. It keeps the sum below from
    // wrapping, so one comparison at the end is enough: 9223372036854775807 passes and
    // 9223372036854775808 does not.
    if (length == 0 || length > 19) return false;
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < length; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(text[k] - '0');
    }
    // 19 digits stay below 2^64; the sign bit must stay clear.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return false;
    size = static_cast<std::int64_t>(value);
    return true;
}

// Any word other than these two, an empty one included, gives good rather than a fault.
Status parseStatus(const char* text, std::size_t length) {
    if (equalText(text, length, "baddump")) return Status::kBadDump;
    if (equalText(text, length, "nodump")) return Status::kNoDump;
    return Status::kGood;
}

// Takes one field of a rom at a time, in whatever order they come. Only the name goes through
// keep() and may be decoded; the size, hashes and status are read from the bytes as written, so a
// character reference inside a hash or a size is a fault. Fields it does not know return true and
// change nothing.
bool takeRomField(Loading& load, Rom& rom, std::string_view field, const Piece& value,
                  XmlText kind) {
    Entry& entry = rom.entry;
    const char* text = load.bytes + value.offset;
    if (field == "name") return load.keep(value, kind, entry.rom);
    if (field == "size") {
        entry.hasSize = parseSize(text, value.length, entry.size);
        if (!entry.hasSize) {
            load.fail(Reason::kBadSize, value.offset);
            load.failure.literal = "size";
        }
        return entry.hasSize;
    }
    struct Hash {
        const char* field;
        std::uint8_t* digest;
        std::size_t bytes;
        bool* given;
    };
    // The entry holds its CRC-32 as a number, so the digits are parsed into this buffer first; its
    // address also marks the CRC's row in the table below.
    std::uint8_t crc[4];
    const Hash hashes[] = {{"crc", crc, 4, &rom.hasCrc32},
                           {"md5", entry.md5, 16, &entry.hasMd5},
                           {"sha1", entry.sha1, 20, &entry.hasSha1}};
    for (const Hash& hash : hashes) {
        if (field != hash.field) continue;
        if (!parseHex(text, value.length, hash.digest, hash.bytes)) {
            // The number passed on is the count of hex digits expected: 8, 32 or 40.
            load.fail(Reason::kBadHash, value.offset, static_cast<std::int64_t>(2 * hash.bytes));
            load.failure.literal = hash.field;
            return false;
        }
        *hash.given = true;
        if (hash.digest == crc) {
            // The first byte written is the highest: "12345678" becomes 0x12345678, whatever the
            // machine's byte order.
            entry.crc32 = static_cast<std::uint32_t>(crc[0]) << 24 |
                          static_cast<std::uint32_t>(crc[1]) << 16 |
                          static_cast<std::uint32_t>(crc[2]) << 8 | crc[3];
        }
        return true;
    }
    if (field == "status" || field == "flags") entry.status = parseStatus(text, value.length);
    return true;
}

bool Loading::keep(const Piece& piece, XmlText kind, TextSpan& span) {
    // Text that decoding leaves alone is not copied; the span points straight into the catalogue's
    // bytes.
    if (!piece.changes) {
        span.offset = static_cast<std::uint32_t>(piece.offset);
        span.length = static_cast<std::uint32_t>(piece.length);
        return true;
    }
    span.offset = static_cast<std::uint32_t>(decoded.size());
    // The length starts as the flag alone, a count of zero, and append() adds to it, so the flag
    // stays set above the count.
    span.length = TextSpan::kDecoded;
    return append(piece, kind, span);
}

// Adds to the span's length, so a text can be built from several pieces, provided nothing else
// goes into `decoded` between them: a span is one unbroken run.
bool Loading::append(const Piece& piece, XmlText kind, TextSpan& span) {
    const std::size_t start = decoded.size();
    // Room is made for the piece's full written length, then cut to what decoding produced:
    // "&amp;" reserves five bytes and keeps one. The array may move as it grows, which is why
    // spans hold offsets and data() is asked for only after this.
    if (!decoded.resize(start + piece.length)) return fail(Reason::kOutOfMemory, piece.offset);
    const std::size_t length =
        decodeXml(bytes + piece.offset, piece.length, kind, decoded.data() + start);
    decoded.truncate(start + length);
    span.length += static_cast<std::uint32_t>(length);
    return true;
}

bool Loading::add(Entry entry, std::size_t offset) {
    // `entries` is the set's own array, so the cap counts the catalogues loaded earlier too.
    if (entries.size() >= maxEntries) return fail(Reason::kTooManyEntries, offset, maxEntries);
    entry.catalogue = catalogue;
    entry.sequence = nextSequence++;
    if (entry.combined) ++combined;
    if (!entries.push(entry)) return fail(Reason::kOutOfMemory, offset);
    return true;
}

// A hash that the entry lacks is not compared: an entry with only a CRC-32 and a size matches on
// those two. The image's size and SHA-1 are taken as present, and only its MD5 may be missing.
Agreement agreement(const Entry& entry, const ImageDigests& image) {
    const bool agrees =
        entry.crc32 == image.crc32 && (!entry.hasSize || entry.size == image.size) &&
        (!entry.hasSha1 || std::memcmp(entry.sha1, image.sha1, 20) == 0) &&
        (!entry.hasMd5 || !image.hasMd5 || std::memcmp(entry.md5, image.md5, 16) == 0);
    return agrees ? Agreement::kMatch : Agreement::kConflict;
}

bool CatalogSet::load(const char* path, CatalogError& error) {
    d88::SystemFile file;
    const int opened = file.open(path);
    if (opened != 0) {
        setError(error, path, Reason::kCannotOpen, opened);
        return false;
    }
    int sizeError = 0;
    const std::int64_t size = file.length(sizeError);
    if (size < 0) {
        setError(error, path, Reason::kCannotRead, sizeError);
        return false;
    }
    // Checked before the allocation, so an oversized file costs no memory. The size is known not
    // to be negative here, which makes the cast exact.
    if (static_cast<std::uint64_t>(size) > kMaxFileSize) {
        setError(error, path, Reason::kFileTooLarge, static_cast<std::int64_t>(kMaxFileSize));
        return false;
    }
    // The bytes that the size gave: a file that changes meanwhile is read as
    // far as it goes.
    const std::size_t want = static_cast<std::size_t>(size);
    // malloc(0) may return null, which would pass for lack of memory, so an empty file still asks
    // for one byte.
    char* bytes = static_cast<char*>(std::malloc(want > 0 ? want : 1));
    if (bytes == nullptr) {
        setError(error, path, Reason::kOutOfMemory);
        return false;
    }
    std::size_t got = 0;
    while (got < want) {
        // Reading in pieces of at most 16 MiB keeps each count within 32 bits: a 40 MiB file takes
        // reads of 16, 16 and 8.
        constexpr std::size_t kPiece = std::size_t{1} << 24;
        const std::int32_t count = static_cast<std::int32_t>(std::min(kPiece, want - got));
        int readError = 0;
        const std::int32_t n =
            file.readAt(static_cast<std::int64_t>(got),
                        reinterpret_cast<std::uint8_t*>(bytes + got), count, readError);
        got += static_cast<std::size_t>(n > 0 ? n : 0);
        if (readError != 0) {
            std::free(bytes);
            setError(error, path, Reason::kCannotRead, readError);
            return false;
        }
        if (n < count) break;  // the file's end came sooner: it shrank
    }
    // Passes on `got`, not `want`, so bytes that were never read are not parsed. The buffer
    // belongs to adopt() from here, and must not be freed in this method.
    return adopt(path, bytes, got, error);
}

bool CatalogSet::loadBytes(const char* name, const void* bytes, std::size_t size,
                           CatalogError& error) {
    if (size > kMaxFileSize) {
        setError(error, name, Reason::kFileTooLarge, static_cast<std::int64_t>(kMaxFileSize));
        return false;
    }
    char* copy = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (copy == nullptr) {
        setError(error, name, Reason::kOutOfMemory);
        return false;
    }
    // memcpy needs valid pointers even for zero bytes, so an empty catalogue given as null skips
    // it.
    if (size > 0) std::memcpy(copy, bytes, size);
    return adopt(name, copy, size, error);
}

bool CatalogSet::adopt(const char* name, char* bytes, std::size_t size, CatalogError& error) {
    // Marks where the new entries start: the point to cut back to on failure, and the seam of the
    // merge on success.
    const std::size_t before = entries_.size();
    // The present count of catalogues is the index this one gets when it is pushed onto `held_` at
    // the end; the new entries carry it from the start.
    Loading load(bytes, size, entries_, maxEntries_, catalogueCount(), nextSequence_);
    const TextCheck check = checkText(bytes, size);
    bool xml = false;
    bool loaded;
    if (!check.valid) {
        loaded = load.fail(check.reason, check.offset, check.point);
    } else {
        loaded =
            chooseReader(load, xml) && (xml ? readXmlCatalogue(load) : readTextCatalogue(load));
    }
    // Reserving the slot now means that the push at the end cannot fail, when the entries would
    // already be merged.
    if (loaded && !held_.reserveMore(1)) loaded = load.fail(Reason::kOutOfMemory, 0);
    // The merge of the new entries with the old works from a copy of the
    // new ones, which the set takes here, with malloc like the rest of its
    // memory (std::inplace_merge would take the C++ runtime's heap).
    const std::size_t added = loaded ? entries_.size() - before : 0;
    Entry* merging = nullptr;
    if (before > 0 && added > 0) {
        merging = static_cast<Entry*>(std::malloc(added * sizeof(Entry)));
        if (merging == nullptr) loaded = load.fail(Reason::kOutOfMemory, 0);
    }
    // `merging` is null on every way in here: either the load had failed, so nothing counted as
    // added, or its own allocation failed.
    if (!loaded) {
        const Failure& failure = load.failure;
        setError(error, name, failure.reason, failure.number);
        // Lack of memory at offset 0 concerns no place in the text, so line and column are left
        // unset. Any other fault at offset 0 is a real position.
        if (failure.reason != Reason::kOutOfMemory || failure.offset > 0) {
            placeOf(bytes, failure.offset, error.line, error.column);
        }
        if (failure.literal != nullptr) {
            copyArgument(error, failure.literal, std::strlen(failure.literal));
        } else {
            copyArgument(error, bytes + failure.argumentOffset, failure.argumentLength);
        }
        // Nothing has been sorted yet, so the older entries still lie untouched in front and
        // cutting the tail restores the set. The bytes are freed only now because the position and
        // the argument were read from them.
        entries_.truncate(before);
        std::free(bytes);
        return false;
    }
    // The new entries in order, then merged with the old: ties keep the
    // order of loading, so matches come out catalogue by catalogue.
    Entry* all = entries_.data();
    std::sort(all + before, all + entries_.size(), earlier);
    if (merging != nullptr) {
        // From the back: the largest of the two goes last. No two entries
        // are equal (each has its own sequence), and the old ones that are
        // left when the new run out are in place already.
        std::memcpy(merging, all + before, added * sizeof(Entry));
        // `to` is always old + fresh, so a write never lands on an old entry still to be moved.
        // With old CRCs 10 and 30 and a new 20, 30 moves to the third place, 20 goes to the
        // second, and 10 stays.
        std::size_t old = before, fresh = added, to = before + added;
        while (fresh > 0) {
            if (old > 0 && earlier(merging[fresh - 1], all[old - 1])) {
                all[--to] = all[--old];
            } else {
                all[--to] = merging[--fresh];
            }
        }
        std::free(merging);
    }
    // Taken over only on success, so the numbers used by a failed load are given out again.
    nextSequence_ = load.nextSequence;
    // The array grew by doubling: what the catalogues hold is what stays.
    entries_.shrinkToFit();
    load.decoded.shrinkToFit();
    Held held;
    held.bytes = bytes;
    held.size = size;
    // Takes the buffer from `load`, whose destructor would otherwise free it under the spans.
    // clear() frees it later.
    held.decoded = load.decoded.detach();
    held.format = load.format;
    held.name = load.name;
    held.description = load.description;
    held.entries = static_cast<std::uint32_t>(entries_.size() - before);
    held.combined = load.combined;
    held_.push(held);
    return true;
}

// The array of catalogues frees only its own storage, so each one's two buffers must be freed
// before it is released. The destructor relies on this as well.
void CatalogSet::clear() {
    for (std::size_t k = 0; k < held_.size(); ++k) {
        std::free(held_[k].bytes);
        std::free(held_[k].decoded);
    }
    held_.release();
    entries_.release();
    // Numbering can restart because no entry is left to share a number with.
    nextSequence_ = 0;
}

std::string_view CatalogSet::text(const Held& held, TextSpan span) const {
    // Gives a view with null data(), which callers tell apart from an empty text.
    if (span.offset == TextSpan::kNoText) return std::string_view();
    const std::uint32_t length = span.length & ~TextSpan::kDecoded;
    const char* base = (span.length & TextSpan::kDecoded) != 0 ? held.decoded : held.bytes;
    // An empty decoded text may have no buffer under it: it is still given.
    if (base == nullptr) return std::string_view("", 0);
    return std::string_view(base + span.offset, length);
}

// The index is not checked: it must be below catalogueCount().
CatalogueInfo CatalogSet::catalogue(std::uint32_t index) const {
    const Held& held = held_[index];
    return {held.format, text(held, held.name), text(held, held.description), held.entries,
            held.combined};
}

// The entry must come from this set, since its catalogue index and spans mean nothing against
// another set's buffers.
EntryStrings CatalogSet::strings(const Entry& entry) const {
    const Held& held = held_[entry.catalogue];
    EntryStrings strings;
    strings.catalogue = text(held, held.name);
    strings.entry = text(held, entry.entry);
    strings.description = text(held, entry.description);
    strings.cloneOf = text(held, entry.cloneOf);
    strings.part = text(held, entry.part);
    strings.partId = text(held, entry.partId);
    strings.rom = text(held, entry.rom);
    return strings;
}

Lookup CatalogSet::lookUp(const ImageDigests& image) const {
    Lookup found;
    const Entry* first = entries_.data();
    const Entry* last = first + entries_.size();
    // The two searches call their comparison with the arguments in opposite order, element first
    // here and value first below, hence two lambdas. A CRC-32 that no entry has gives an empty
    // range and both counts zero.
    found.begin = std::lower_bound(first, last, image.crc32,
                                   [](const Entry& e, std::uint32_t crc) { return e.crc32 < crc; });
    found.end = std::upper_bound(found.begin, last, image.crc32,
                                 [](std::uint32_t crc, const Entry& e) { return crc < e.crc32; });
    // Every entry in the range is counted once, so matches and conflicts add up to its length.
    for (const Entry* e = found.begin; e != found.end; ++e) {
        if (agreement(*e, image) == Agreement::kMatch) {
            ++found.matches;
        } else {
            ++found.conflicts;
        }
    }
    return found;
}

}  // namespace catalog
