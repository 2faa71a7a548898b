// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Fuzz target of the catalogue reader: any bytes are loaded as a catalogue
// into a set that already holds one, and the set keeps its promises. A load
// that fails names a line and a column inside the input, in words that are
// one line of valid UTF-8, and leaves the set as it was. A load that
// succeeds gives entries sorted by CRC-32, whose texts are valid UTF-8
// inside the set's memory and which are each found by their own hashes. The
// same bytes load the same way again. The set's cap is small, so that
// inputs reach it.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "catalog/CatalogSet.h"

namespace {

constexpr std::uint32_t kCap = 256;

// Valid UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size()) return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3Fu);
        }
        if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
            (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) {
            return false;
        }
        at += length;
    }
    return true;
}

bool isText(std::string_view text) {
    return text.data() == nullptr || isUtf8(text);
}

// The set with one catalogue in it before the input comes.
const char kFirst[] =
    "<softwarelist name=\"first\"><software name=\"s\"><description>S</description>"
    "<part name=\"flop1\"><dataarea><rom name=\"s.d88\" size=\"1\" crc=\"8b578336\" "
    "sha1=\"0123456789abcdef0123456789abcdef01234567\"/></dataarea></part></software>"
    "</softwarelist>";

catalog::ImageDigests digestsOf(const catalog::Entry& entry) {
    catalog::ImageDigests image{};
    image.size = entry.size;
    image.crc32 = entry.crc32;
    std::memcpy(image.sha1, entry.sha1, sizeof image.sha1);
    std::memcpy(image.md5, entry.md5, sizeof image.md5);
    image.hasMd5 = entry.hasMd5;
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    catalog::CatalogSet set(kCap);
    catalog::CatalogError error;
    FUZZ_CHECK(set.loadBytes("first.xml", kFirst, sizeof kFirst - 1, error));
    const std::uint32_t before = set.entryCount();
    const bool loaded = set.loadBytes("input", data, size, error);

    // The same bytes load the same way in a set of their own.
    catalog::CatalogSet again(kCap - before);
    catalog::CatalogError againError;
    const bool loadedAgain = again.loadBytes("input", data, size, againError);
    FUZZ_CHECK(loadedAgain == loaded);

    if (!loaded) {
        FUZZ_CHECK(set.entryCount() == before && set.catalogueCount() == 1);
        FUZZ_CHECK(error.reason == againError.reason && error.line == againError.line &&
                   error.column == againError.column &&
                   std::strcmp(error.argument, againError.argument) == 0);
        FUZZ_CHECK(error.line >= 1 && error.column >= 1);
        std::uint32_t lines = 1;
        for (std::size_t k = 0; k < size; ++k) lines += data[k] == '\n' ? 1u : 0u;
        FUZZ_CHECK(error.line <= lines && error.column <= size + 1);
        char text[512];
        const std::size_t length = catalog::formatError(error, text, sizeof text);
        FUZZ_CHECK(length < sizeof text && length == std::strlen(text));
        FUZZ_CHECK(isUtf8(text));
        for (std::size_t k = 0; k < length; ++k) {
            FUZZ_CHECK(static_cast<unsigned char>(text[k]) >= 0x20 && text[k] != 0x7F);
        }
        // The first catalogue is still found.
        FUZZ_CHECK(set.lookUp(digestsOf(set.entries()[0])).matches == 1);
        return 0;
    }

    FUZZ_CHECK(set.catalogueCount() == 2 && set.entryCount() <= kCap);
    FUZZ_CHECK(set.entryCount() - before == again.entryCount());
    const catalog::CatalogueInfo info = set.catalogue(1);
    FUZZ_CHECK(info.entries == again.entryCount() && info.combined <= info.entries);
    FUZZ_CHECK(isText(info.name) && isText(info.description));
    for (std::uint32_t k = 0; k < set.entryCount(); ++k) {
        const catalog::Entry& entry = set.entries()[k];
        if (k > 0) {
            const catalog::Entry& previous = set.entries()[k - 1];
            FUZZ_CHECK(previous.crc32 < entry.crc32 ||
                       (previous.crc32 == entry.crc32 && previous.sequence < entry.sequence));
        }
        const catalog::EntryStrings s = set.strings(entry);
        FUZZ_CHECK(isText(s.catalogue) && isText(s.entry) && isText(s.description) &&
                   isText(s.cloneOf) && isText(s.part) && isText(s.partId) && isText(s.rom));
        FUZZ_CHECK(s.rom.size() <= 65536 && s.description.size() <= 65536);
        const catalog::Lookup found = set.lookUp(digestsOf(entry));
        FUZZ_CHECK(found.begin <= &entry && &entry < found.end && found.matches >= 1);
    }
    // The input's entries, in the set's order, are those of its own set.
    std::uint32_t own = 0;
    for (std::uint32_t k = 0; k < set.entryCount(); ++k) {
        const catalog::Entry& entry = set.entries()[k];
        if (entry.catalogue != 1) continue;
        const catalog::Entry& same = again.entries()[own++];
        FUZZ_CHECK(entry.crc32 == same.crc32 && entry.size == same.size &&
                   std::memcmp(entry.sha1, same.sha1, sizeof entry.sha1) == 0 &&
                   entry.status == same.status && entry.combined == same.combined);
        const catalog::EntryStrings a = set.strings(entry);
        const catalog::EntryStrings b = again.strings(same);
        FUZZ_CHECK(a.entry == b.entry && a.description == b.description && a.part == b.part &&
                   a.partId == b.partId && a.rom == b.rom && a.cloneOf == b.cloneOf &&
                   (a.part.data() == nullptr) == (b.part.data() == nullptr));
    }
    FUZZ_CHECK(own == again.entryCount());
    return 0;
}
