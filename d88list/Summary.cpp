// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Summary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "JsonWriter.h"
#include "Messages.h"
#include "Phrases.h"
#include "Views.h"
#include "Words.h"
#include "text/Names.h"

namespace d88list {

namespace {

// The facts of the image being read, in fixed storage: one at a time.
FileFacts file;
// A row here is the same row of kCutTable; gatherLine copies only the verdicts out of it.
CutFacts cuts[kCutCount];
ImageFacts image;
ReadBudget reads;
ImageHasher hasher;
// Filled by gatherLine, then counted, stored and printed by listFile before the next image
// overwrites it.
SummaryImage line;

bool hasRemark(const ImageFacts& facts, RemarkKind kind) {
    for (int i = 0; i < facts.remarkCount; ++i) {
        if (facts.remarks[i].kind == kind) return true;
    }
    return false;
}

// Which images of the file at `path`, open in `reader`, have lines: those
// that d88split writes as files of their own, neither repeating an earlier
// image nor a header of zero bytes. Returns the first read error, or 0.
int examineFile(D88Reader& reader, const char* path, bool (&listed)[d88::kMaxImages],
                std::int32_t& count) {
    int fileError = 0;
    takeFileError(reader, fileError);
    gatherFile(reader, path, file);
    count = file.imageCount;
    // The bound can shrink inside the loop. If image 2 of 5 has an unreadable header, count
    // becomes 2, the test 3 < 2 ends the loop, and only images 0 and 1 are left for the caller.
    for (std::int32_t k = 0; k < count; ++k) {
        gatherImage(reader, file, k, image);
        takeFileError(reader, fileError);
        listed[k] =
            image.sameAs < 0 && image.readable && !hasRemark(image, RemarkKind::kZeroHeader);
        // A header that could not be read ends what is known of the chain.
        if (!image.readable) count = k;
    }
    return fileError;
}

// The line of image `index` of the file at `path`: its file of its own
// opened afresh, as quorbel opens it. Returns the first read error, or 0.
int gatherLine(D88Reader& reader, const char* path, std::int32_t index,
               const catalog::CatalogSet* catalogues, SummaryImage& facts) {
    // A failed open without an error value is returned as EIO, because the caller takes 0 to mean
    // that `facts` is filled.
    if (!reader.open(path)) return reader.getFileError() != 0 ? reader.getFileError() : EIO;
    if (!reader.narrowToImage(index)) {
        // The header open read is no longer there: the file has shrunk.
        return reader.getFileError() != 0 ? reader.getFileError() : D88Reader::kFileShrank;
    }
    int fileError = 0;
    takeFileError(reader, fileError);
    reads.begin(reader, reader.getFileSize());
    // Overwrites the shared facts that examineFile gathered for the whole file. listFile can go on
    // with its loop only because it keeps its own `listed` and image count.
    gatherFile(reader, path, file);
    Layout layout;
    gatherCuts(reader, file, cuts, layout, fileError, reads);
    reads.end();
    facts.index = index;
    for (int row = 0; row < kCutCount; ++row) facts.verdicts[row] = cuts[row].verdict;
    // `facts` is the same object for every image. Without these two resets, an image that cannot
    // be selected would show the hashes and the name length of the one before it.
    facts.hashed = false;
    facts.nameLength = 0;
    // After narrowToImage the wanted image is number 0 of what the reader sees; `index` remains
    // its number in the file and is what the line shows.
    if (reader.selectImage(0)) {
        const char* name = reader.getDiskName();
        facts.nameLength = static_cast<std::int32_t>(std::strlen(name));
        // The one byte more is the terminating zero.
        std::memcpy(facts.name, name, static_cast<std::size_t>(facts.nameLength) + 1);
        // The hashes count only when both steps succeed; after a failed begin, finish is not
        // called.
        facts.hashed = hasher.begin(reader) && hasher.finish(facts.hashes);
    }
    takeFileError(reader, fileError);
    // Matching needs the hashes, so an image that could not be hashed is treated as if there were
    // no catalogues.
    facts.catalogue = catalogues != nullptr && facts.hashed
                          ? decideCatalogue(*catalogues, facts.hashes, Offered::kDisks)
                          : notConsulted();
    return fileError;
}

using Counts = SummaryCounts;

// Puts each image into exactly one of three classes, so identified, conflicts and unknown add up
// to images. A deciding match wins over conflicts, and conflicts that were left out for lack of
// room still make the image a conflict.
void count(Counts& counts, const SummaryImage& facts) {
    ++counts.images;
    if (facts.catalogue.deciding != nullptr) {
        ++counts.identified;
    } else if (facts.catalogue.conflictCount > 0 || facts.catalogue.conflictsLeftOut > 0) {
        ++counts.conflicts;
    } else {
        ++counts.unknown;
    }
}

using Failure = SummaryFailure;

// ---- The text: tab-separated, a line each.

void putHex(Output& out, const std::uint8_t* digest, std::size_t size) {
    // Two digits a byte and the terminating zero: 41 characters for the 20 bytes of a SHA-1. No
    // longer digest may be passed.
    char hex[2 * digest::Sha1::kDigestSize + 1];
    digest::toHex(digest, size, hex);
    out.put(hex);
}

// A catalogue's text in a column: its controls (a tab among them) escaped.
void putColumnText(Output& out, std::string_view text) {
    // A view without data means that the catalogue has no such text. putCatalogueColumn makes the
    // same test before it puts a separator, so none is left standing alone.
    if (text.data() == nullptr) return;
    text::putUtf8Text(out.textSink(), text.data(), text.size(), text::Escapes::kText);
}

// The catalogue column: the deciding match as ENTRY[/PART] in CATALOGUE,
// or "conflict: " and the first conflict, or "unknown"; empty without
// catalogues.
void putCatalogueColumn(Output& out, const CatalogueFacts& facts) {
    if (!facts.consulted) return;
    const catalog::Entry* entry = facts.deciding;
    if (entry == nullptr && facts.conflictCount > 0) {
        out.put("conflict: ");
        entry = facts.conflicts[0];
    }
    if (entry == nullptr) {
        out.put("unknown");
        return;
    }
    // Entry "A" with part "B" in catalogue "C" gives "A/B in C". The ROM's name is used only when
    // there is neither a part nor an entry name. A status other than good follows in parentheses.
    const catalog::EntryStrings texts = facts.set->strings(*entry);
    putColumnText(out, texts.entry);
    if (texts.part.data() != nullptr) {
        out.put('/');
        putColumnText(out, texts.part);
    } else if (texts.entry.data() == nullptr) {
        putColumnText(out, texts.rom);
    }
    if (texts.catalogue.data() != nullptr) {
        out.put(" in ");
        putColumnText(out, texts.catalogue);
    }
    if (entry->status != catalog::Status::kGood) {
        out.put(" (");
        out.put(catalog::statusKey(entry->status));
        out.put(')');
    }
}

// The columns are path, image number, disk name, a verdict for each cut, CRC-32, SHA-1 and
// catalogue. The tabs are put even where a value is missing, so an image that was not hashed has
// empty columns and the later ones keep their places. The MD5 and the hash of the data appear only
// in JSON.
void putTextImage(Output& out, const char* path, const SummaryImage& facts) {
    text::putPath(out.textSink(), path, text::Escapes::kText);
    out.put('\t');
    out.putNumber(facts.index);
    out.put('\t');
    text::putDiskName(out.textSink(), facts.name, static_cast<std::size_t>(facts.nameLength),
                      text::Escapes::kText);
    for (const Verdict verdict : facts.verdicts) {
        out.put('\t');
        out.put(verdictKey(verdict));
    }
    out.put('\t');
    if (facts.hashed) putHex(out, facts.hashes.crc32, sizeof facts.hashes.crc32);
    out.put('\t');
    if (facts.hashed) putHex(out, facts.hashes.sha1, sizeof facts.hashes.sha1);
    out.put('\t');
    putCatalogueColumn(out, facts.catalogue);
    out.put('\n');
}

void putTextError(Output& out, const char* path, const Failure& failure) {
    text::putPath(out.textSink(), path, text::Escapes::kText);
    // The word "error" stands where an image's line has its number, which tells the two kinds of
    // line apart.
    out.put("\terror\tcannot ");
    out.put(failure.what);
    out.put(": ");
    out.put(failure.reason);
    out.put('\n');
}

void putTextEnd(Output& out, const Counts& counts, const SummaryStore& store) {
    // Picks the phrase by singular and plural; 0 counts as plural. One image in three files takes
    // kCollectionCountsOneImage. All four phrases get the same five arguments, so their numbering
    // has to agree.
    const bool oneImage = counts.images == 1, oneFile = counts.files == 1;
    const Say phrase = oneImage && oneFile ? Say::kCollectionCountsOne
                       : oneImage          ? Say::kCollectionCountsOneImage
                       : oneFile           ? Say::kCollectionCountsOneFile
                                           : Say::kCollectionCounts;
    say(out, phrase,
        {counts.images, counts.files, counts.identified, counts.unknown, counts.conflicts});
    if (counts.errors > 0) say(out, Say::kCollectionErrors, {counts.errors});
    say(out, Say::kSentenceEnd);
    out.put('\n');
    // One line a group: the phrase, then a tab, the path, a tab and the image number for each
    // member. The groups exist only after decideGroups, which SummaryRun::end calls first.
    for (std::size_t g = 0; g < store.groupCount(); ++g) {
        std::size_t size = 0;
        const SummaryStore::Member* members = store.group(g, size);
        say(out, Say::kCollectionSameData);
        for (std::size_t m = 0; m < size; ++m) {
            out.put('\t');
            text::putPath(out.textSink(), store.file(members[m].file), text::Escapes::kText);
            out.put('\t');
            out.putNumber(members[m].image);
        }
        out.put('\n');
    }
}

// ---- JSON Lines: an object a line.

void putJsonPath(JsonWriter& json, const char* path) {
    text::putPath(json.beginString().textSink(), path, text::Escapes::kJson);
    json.endString();
}

// The key is already written, so a value has to follow: null says that the image was not hashed,
// and the object keeps all its keys.
void putJsonDigest(JsonWriter& json, const std::uint8_t* digest, std::size_t size, bool hashed) {
    if (!hashed) {
        json.null();
        return;
    }
    char hex[2 * digest::Sha1::kDigestSize + 1];
    digest::toHex(digest, size, hex);
    json.string(hex);
}

void putJsonImage(Output& out, const char* path, const SummaryImage& facts) {
    JsonWriter json(out);
    json.beginObject();
    json.key("kind");
    json.string("image");
    json.key("file");
    putJsonPath(json, path);
    json.key("image");
    json.number(facts.index);
    json.key("name");
    text::putDiskName(json.beginString().textSink(), facts.name,
                      static_cast<std::size_t>(facts.nameLength), text::Escapes::kJson);
    json.endString();
    json.key("cuts");
    json.beginObject();
    for (int row = 0; row < kCutCount; ++row) {
        // The keys are the cut table's file names: OP, CB, ED.
        const char* name = kCutTable[row].fileName;
        if (std::strcmp(name, "OP") == 0) {
            json.key("OP");
        } else if (std::strcmp(name, "CB") == 0) {
            json.key("CB");
        } else {
            // Any name but OP and CB ends up here, so a further row in the cut table needs a
            // branch of its own; otherwise the object would hold the key ED twice.
            json.key("ED");
        }
        json.string(verdictKey(facts.verdicts[row]));
    }
    json.endObject();
    const ImageHashes& hashes = facts.hashes;
    json.key("crc32");
    putJsonDigest(json, hashes.crc32, sizeof hashes.crc32, facts.hashed);
    json.key("md5");
    putJsonDigest(json, hashes.md5, sizeof hashes.md5, facts.hashed);
    json.key("sha1");
    putJsonDigest(json, hashes.sha1, sizeof hashes.sha1, facts.hashed);
    json.key("dataSha1");
    putJsonDigest(json, hashes.dataSha1, sizeof hashes.dataSha1, facts.hashed);
    json.key("catalogue");
    putCatalogueJson(json, facts.catalogue);
    json.endObject();
    out.put('\n');
}

void putJsonError(Output& out, const char* path, const Failure& failure) {
    JsonWriter json(out);
    json.beginObject();
    json.key("kind");
    json.string("error");
    json.key("file");
    putJsonPath(json, path);
    json.key("reason");
    Output& reason = json.beginString();
    // The path is not repeated in the reason, since "file" already holds it.
    reason.put("cannot ");
    reason.put(failure.what);
    reason.put(": ");
    reason.put(failure.reason);
    json.endString();
    json.endObject();
    out.put('\n');
}

void putJsonEnd(Output& out, const Counts& counts, const SummaryStore& store) {
    JsonWriter json(out);
    json.beginObject();
    json.key("kind");
    json.string("summary");
    json.key("files");
    json.number(counts.files);
    json.key("images");
    json.number(counts.images);
    json.key("identified");
    json.number(counts.identified);
    json.key("unknown");
    json.number(counts.unknown);
    json.key("conflicts");
    json.number(counts.conflicts);
    json.key("errors");
    json.number(counts.errors);
    json.key("sameData");
    // An array of groups, each an array of file and image pairs; it is empty when no images share
    // their data.
    json.beginArray();
    for (std::size_t g = 0; g < store.groupCount(); ++g) {
        std::size_t size = 0;
        const SummaryStore::Member* members = store.group(g, size);
        json.beginArray();
        for (std::size_t m = 0; m < size; ++m) {
            json.beginObject();
            json.key("file");
            putJsonPath(json, store.file(members[m].file));
            json.key("image");
            json.number(members[m].image);
            json.endObject();
        }
        json.endArray();
    }
    json.endArray();
    json.endObject();
    out.put('\n');
}

// Milliseconds from some fixed moment: the C library's clock, so that
// nothing of the C++ runtime is loaded.
std::int64_t milliseconds() {
#ifdef _WIN32
    return static_cast<std::int64_t>(GetTickCount64());
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication, so that a 32-bit time_t cannot overflow.
    // 5 s and 250,000,000 ns give 5250. The monotonic clock does not jump when the system's time
    // is set.
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
#endif
}

// ---- The progress on a terminal: "[ 120/2000] path", once a run has
// taken a second, at most ten times a second, cleared at the end.
class Progress {
  public:
    Progress(Output& err, bool wanted) : err_(err), wanted_(wanted) {}
    void show(std::size_t done, std::size_t total, const char* path) {
        if (!wanted_) return;
        const std::int64_t now = milliseconds();
        // Two separate limits: a run that ends within its first second shows nothing, and later
        // calls less than 100 ms after the last shown line are dropped.
        if (now - start_ < 1000 || now - last_ < 100) return;
        last_ = now;
        // A short path, so that the line never wraps on a terminal.
        char shown[64];
        text::showPath(path, shown, sizeof shown);
        char counter[48];
        // The first call only measures the total's digits, which become the width of the counter:
        // a total of 2000 gives 4, so 120 is padded to " 120" and the line keeps its shape as the
        // count grows.
        const int digits = std::snprintf(counter, sizeof counter, "%zu", total);
        std::snprintf(counter, sizeof counter, "[%*zu/%zu] ", digits, done, total);
        // The old line goes first, since a shorter path would leave the end of a longer one
        // standing.
        clear();
        err_.put(counter);
        err_.put(shown);
        // Counted in bytes, which for a path outside ASCII is at least its width on the screen, so
        // clear covers the whole line.
        shownLength_ = std::strlen(counter) + std::strlen(shown);
        err_.flush();
    }
    // Spaces over the line, and the cursor back at its start.
    void clear() {
        // Nothing was shown, so nothing is written: an unwanted progress leaves the error stream
        // untouched.
        if (shownLength_ == 0) return;
        err_.put('\r');
        for (std::size_t k = 0; k < shownLength_; ++k) err_.put(' ');
        err_.put('\r');
        err_.flush();
        shownLength_ = 0;
    }

  private:
    Output& err_;
    bool wanted_;
    std::int64_t start_ = milliseconds();
    // Computed from start_, which therefore has to be declared before it.
    std::int64_t last_ = start_ - 1000;
    std::size_t shownLength_ = 0;
};

}  // namespace

// Each failure is counted as well as printed; the count later decides the result of listSummary.
void SummaryRun::failed(const char* path, const SummaryFailure& failure) {
    ++counts_.errors;
    if (options_.json) {
        putJsonError(out_, path, failure);
    } else {
        putTextError(out_, path, failure);
    }
}

// Takes two passes: examineFile finds which images get a line, then gatherLine opens the file
// again for each of them. Lines go out as they are made, so a read error at a later image leaves
// the earlier lines and counts in place and adds an error line after them.
void SummaryRun::listFile(D88Reader& reader, SummaryStore& store, std::size_t index) {
    const char* path = store.file(index);
    // An error kept in the store comes from the search for files, so there is nothing to open
    // here.
    if (const int error = store.fileError(index)) {
        failed(path, {"search the folder", summaryReasonText(error)});
        return;
    }
    if (!reader.open(path)) {
        failed(path, {"open", reasonText(reader.getFileError())});
        return;
    }
    bool listed[d88::kMaxImages] = {};
    std::int32_t imageCount = 0;
    int error = examineFile(reader, path, listed, imageCount);
    // An error from examineFile skips the loop altogether, even if some images were already marked
    // as listed.
    for (std::int32_t k = 0; k < imageCount && error == 0; ++k) {
        if (!listed[k]) continue;
        error = gatherLine(reader, path, k, options_.catalogues, line);
        if (error != 0) break;
        count(counts_, line);
        // Without hashes there is nothing to compare, so the image gets its line but joins no
        // group.
        if (line.hashed) {
            store.keepImage(static_cast<std::uint32_t>(index), k, line.hashes.sha1,
                            line.hashes.dataSha1);
        }
        if (options_.json) {
            putJsonImage(out_, path, line);
        } else {
            putTextImage(out_, path, line);
        }
    }
    reader.close();
    if (error != 0) {
        failed(path, {"read", reasonText(error)});
        return;
    }
    // Reached only when the file was read without an error, also when none of its images got a
    // line.
    ++counts_.files;
}

void SummaryRun::end(SummaryStore& store) {
    // Has to come before the output, which reads the groups, and after the last keepImage, so that
    // every stored image takes part.
    store.decideGroups();
    if (options_.json) {
        putJsonEnd(out_, counts_, store);
    } else {
        putTextEnd(out_, counts_, store);
    }
    out_.flush();
}

int listSummary(D88Reader& reader, SummaryStore& store, const SummaryOptions& options, Output& out,
                Output& err) {
    SummaryRun run(options, out);
    Progress progress(err, options.progress);
    const std::size_t total = store.fileCount();
    // Stops once a write has failed. Output notices that only when it flushes, so some files may
    // still be read before the loop ends.
    for (std::size_t f = 0; f < total && out.error() == 0; ++f) {
        progress.show(f + 1, total, store.file(f));
        run.listFile(reader, store, f);
    }
    // Wipes the progress before the closing counts, which may go to the same terminal.
    progress.clear();
    run.end(store);
    bool whole = true;
    // This is an error value, not a number of files: 0 means that all are there, and any other
    // value is put into words below.
    if (store.filesLeftOut() != 0) {
        err.put("d88list: the summary leaves out files: ");
        err.put(summaryReasonText(store.filesLeftOut()));
        err.put('\n');
        whole = false;
    }
    if (store.imagesLeftOut()) {
        err.put("d88list: the groups of the same data leave out images: ");
        err.put(summaryReasonText(kStoreFull));
        err.put('\n');
        whole = false;
    }
    err.flush();
    // Failed files and anything left out give 1. A failed write to `out` is not part of this
    // result; it stays in out.error().
    return run.counts().errors == 0 && whole ? 0 : 1;
}

}  // namespace d88list
