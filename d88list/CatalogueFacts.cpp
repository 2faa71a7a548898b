// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CatalogueFacts.h"

#include <cstring>

namespace d88list {

// Sorts the catalogue entries found for one set of hashes into matches and conflicts.
// decideCatalogue starts from the blank facts of notConsulted, converts the hashes with digestsOf
// and walks the range that lookUp returns once. The facts point at the set instead of copying it,
// so the set must outlive them.
catalog::ImageDigests digestsOf(const ImageHashes& hashes) {
    catalog::ImageDigests digests{};
    digests.size = hashes.size;
    // ImageHashes keeps the CRC-32's most significant byte first.
    digests.crc32 = std::uint32_t{hashes.crc32[0]} << 24 | std::uint32_t{hashes.crc32[1]} << 16 |
                    std::uint32_t{hashes.crc32[2]} << 8 | std::uint32_t{hashes.crc32[3]};
    std::memcpy(digests.sha1, hashes.sha1, sizeof digests.sha1);
    std::memcpy(digests.md5, hashes.md5, sizeof digests.md5);
    digests.hasMd5 = true;
    return digests;
}

CatalogueFacts notConsulted() {
    CatalogueFacts facts{};
    facts.consulted = false;
    return facts;
}

CatalogueFacts decideCatalogue(const catalog::CatalogSet& set, const ImageHashes& hashes,
                               Offered offered) {
    CatalogueFacts facts = notConsulted();
    facts.consulted = true;
    facts.set = &set;
    facts.catalogues = set.catalogueCount();
    for (std::uint32_t k = 0; k < facts.catalogues; ++k) {
        const catalog::CatalogueInfo info = set.catalogue(k);
        // Combined entries are taken out of the count: 10 entries with 2 combined add 8 disks.
        facts.disks += info.entries - info.combined;
    }
    const catalog::ImageDigests digests = digestsOf(hashes);
    const catalog::Lookup found = set.lookUp(digests);
    for (const catalog::Entry* entry = found.begin; entry != found.end; ++entry) {
        // Skipped before the comparison, so a combined entry counts neither as a match nor as a
        // conflict of an image.
        if (entry->combined && offered == Offered::kDisks) continue;
        if (catalog::agreement(*entry, digests) == catalog::Agreement::kMatch) {
            if (facts.deciding == nullptr) facts.deciding = entry;
            if (facts.matchCount < kMaxCatalogueEntries) {
                facts.matches[facts.matchCount++] = entry;
            } else {
                ++facts.matchesLeftOut;
            }
        } else if (facts.conflictCount < kMaxCatalogueEntries) {
            // Whatever agreement other than kMatch an offered entry has, it lands here or in the
            // count below.
            facts.conflicts[facts.conflictCount++] = entry;
        } else {
            ++facts.conflictsLeftOut;
        }
    }
    return facts;
}

}  // namespace d88list
