// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What the catalogues say of an image, or of a whole file of several
// images: the entries whose hashes it shares (the matches), those whose
// CRC-32 alone agrees (the conflicts), and the match that decides what it
// is. Decided once from the set and the hashes; the views only render it.
//
// An image is offered the entries of single disks; a whole file, every
// entry, the combined ones (a title's disks in one file) among them. The
// entries are kept in the order the set holds them: by the order the
// catalogues were loaded, then by their order in each. The first match
// decides. Storage is fixed: past kMaxCatalogueEntries of either kind, the
// rest are counted, not kept.
#pragma once

#include <cstdint>

#include "ImageHashes.h"
#include "catalog/CatalogSet.h"

namespace d88list {

// Entries kept of each kind: far more than one disk is listed under.
constexpr int kMaxCatalogueEntries = 8;

struct CatalogueFacts {
    bool consulted;                  // catalogues were given; false: there are no other facts
    const catalog::CatalogSet* set;  // whose entries these are, for their texts
    int matchCount;
    const catalog::Entry* matches[kMaxCatalogueEntries];
    std::int32_t matchesLeftOut;  // matches beyond those kept
    int conflictCount;
    const catalog::Entry* conflicts[kMaxCatalogueEntries];
    std::int32_t conflictsLeftOut;
    const catalog::Entry* deciding;  // the first match, or null
    // Of the set, for the line that says no entry has these hashes.
    std::uint32_t catalogues;
    std::uint32_t disks;  // the entries of single disks
};

// Which entries are offered.
enum class Offered : std::uint8_t {
    kDisks,  // an image's: the entries of single disks
    kAll,    // a whole file's: the combined entries too
};

// The hashes as the catalogues compare them: size, CRC-32, SHA-1 and MD5.
catalog::ImageDigests digestsOf(const ImageHashes& hashes);

// Facts that say no catalogue was consulted.
CatalogueFacts notConsulted();

// The facts of `hashes` against `set`.
CatalogueFacts decideCatalogue(const catalog::CatalogSet& set, const ImageHashes& hashes,
                               Offered offered);

}  // namespace d88list
