// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88list --summary: one line for each image of many files, for grep and
// spreadsheets: what quorbel cuts from the image's own file (as d88split
// writes it), its hashes and what the catalogues say of it; then the
// counts, and the groups of images that hold the same data under other
// headers. As tab-separated text, or as JSON Lines.
#pragma once

#include <cstdint>

#include "CatalogueFacts.h"
#include "Facts.h"
#include "ImageHashes.h"
#include "Output.h"
#include "SummaryStore.h"
#include "catalog/CatalogSet.h"
#include "d88/D88Reader.h"

namespace d88list {

// One image's line, decided once.
struct SummaryImage {
    std::int32_t index;  // in its file
    char name[d88::kDiskNameLength + 1];
    std::int32_t nameLength;
    Verdict verdicts[kCutCount];  // of quorbel on the image's own file
    bool hashed;
    ImageHashes hashes;
    CatalogueFacts catalogue;  // consulted only with catalogues
};

struct SummaryOptions {
    bool json;
    const catalog::CatalogSet* catalogues;  // null: none given
    bool progress;  // standard error is a terminal: a long run shows how far it is
};

// Lists every file of `store` as `options` say, to `out`, with what could
// not be read as its own line and the progress on `err`. Returns the exit
// status: 1 when a file could not be read, a folder not searched, or the
// store could not keep everything; else 0.
int listSummary(D88Reader& reader, SummaryStore& store, const SummaryOptions& options, Output& out,
                Output& err);

}  // namespace d88list
