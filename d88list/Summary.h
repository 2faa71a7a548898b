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

// The counts of the last line.
struct SummaryCounts {
    std::int64_t files, images, identified, unknown, conflicts, errors;
};

// An error's words: "cannot WHAT: REASON".
struct SummaryFailure {
    const char* what;
    const char* reason;
};

// One summary, a file at a time: each file's lines as it is listed, then
// the counts and the groups. listSummary runs one over a store's files; the
// page runs one over the files it is given, each placed in memory in turn.
class SummaryRun {
  public:
    SummaryRun(const SummaryOptions& options, Output& out) : options_(options), out_(out) {}
    // The lines of file `index` of `store`, or its error line; the hashes
    // of its images are kept in the store for the groups.
    void listFile(D88Reader& reader, SummaryStore& store, std::size_t index);
    // The error line of a file at `path` that could not be had at all.
    void failed(const char* path, const SummaryFailure& failure);
    // The counts and the groups.
    void end(SummaryStore& store);
    const SummaryCounts& counts() const { return counts_; }

  private:
    SummaryOptions options_;
    Output& out_;
    SummaryCounts counts_{};
};

// Lists every file of `store` as `options` say, to `out`, with what could
// not be read as its own line and the progress on `err`. Returns the exit
// status: 1 when a file could not be read, a folder not searched, or the
// store could not keep everything; else 0.
int listSummary(D88Reader& reader, SummaryStore& store, const SummaryOptions& options, Output& out,
                Output& err);

}  // namespace d88list
