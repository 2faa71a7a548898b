// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page's module: quorbel's cuts and d88list's listing of the bytes that
// the script placed in memory, matched against the catalogues it chose.
// Text goes to standard output and standard error (descriptors 1 and 2),
// the JSON document to descriptor 3, and the script collects each.
//
// Memory. The C library's allocator owns everything past the static
// storage and the stack: the script never writes past what it was given.
// The file's place is one allocation (fileBuffer), kept for the next file
// and made anew only for a larger one, so the memory follows the largest
// file read, not the number read. A catalogue's place is handed over to
// the catalogue set, which owns it from then on, and the next file gets a
// place of its own: a disk placed later can never overwrite a catalogue.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "catalog/CatalogSet.h"
#include "d88/D88Reader.h"
#include "d88/SystemFileWeb.h"
#include "d88list/Listing.h"
#include "d88list/Messages.h"
#include "d88list/Output.h"
#include "d88list/Phrases.h"
#include "d88list/Summary.h"
#include "d88list/SummaryStore.h"
#include "d88split/PartNames.h"
#include "d88split/Parts.h"
#include "tool/Cut.h"
#include "tool/CutBuffer.h"
#include "tool/CutTable.h"

#define QUORBEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// The module's one reader, made in static storage at the first open. A
// global object would have its destructor registered with the C library at
// start, and that registration allocates; the module never exits, so the
// reader never needs destroying.
alignas(D88Reader) unsigned char readerStorage[sizeof(D88Reader)];
D88Reader* reader = nullptr;

// The file's name as the browser gives it, UTF-8, zero-terminated: the
// listing shows it. The script writes it here before it opens the file.
char fileName[4096];

constexpr int kRows = sizeof kCutTable / sizeof kCutTable[0];

// The descriptor that the JSON document goes to, beside the text's standard
// output: the script collects each on its own.
constexpr int kJsonDescriptor = 3;

// The hashes of the open file's images, from its first listing: a listing
// in another language shows them, and each image is hashed once.
d88list::KeptHashes keptHashes;
// The same of the image last listed as a file of its own (listImage): its
// own file's images.
d88list::KeptHashes imageHashes;
std::int32_t keptImage = -1;

// The images of the open file as d88split takes them (examineParts), and
// the names of their parts. A PartNames is all zero bytes until begin: it
// takes no room in the module's file, and registers no destructor.
d88split::Image parts[d88::kMaxImages];
std::int32_t partCount = 0;
std::int64_t tailStart = -1;
d88split::PartNames partNames;

// The place that the script reads the next file into, and its capacity.
std::uint8_t* fileBytes = nullptr;
std::size_t fileCapacity = 0;

// The catalogues chosen so far, made at the first (see the reader's
// storage), and why the last one that failed did not load; its file is a
// copy of the name, which the next file's name overwrites.
alignas(catalog::CatalogSet) unsigned char catalogueStorage[sizeof(catalog::CatalogSet)];
catalog::CatalogSet* catalogues = nullptr;
catalog::CatalogError catalogueError;
char catalogueErrorName[sizeof fileName];

d88list::Language languageOf(int language) {
    return language == 1 ? d88list::Language::kJapanese : d88list::Language::kEnglish;
}

// Each file and each listing starts as a fresh process starts: the cut
// buffer zero bytes, the reader freshly open on the file.
bool openFresh() {
    std::memset(cutBuffer, 0, sizeof cutBuffer);
    if (reader == nullptr) reader = new (readerStorage) D88Reader;
    return reader->open(fileName);
}

}  // namespace

QUORBEL_EXPORT(nameBuffer) char* nameBuffer() {
    return fileName;
}

QUORBEL_EXPORT(nameCapacity) int nameCapacity() {
    return static_cast<int>(sizeof fileName);
}

// The place for the next file of `size` bytes, which the script writes
// there: a disk for openFile, or a catalogue for loadCatalogue. It holds
// until the next call. Null when the memory cannot be had.
QUORBEL_EXPORT(fileBuffer) std::uint8_t* fileBuffer(double size) {
    if (!(size >= 0) || size > static_cast<double>(SIZE_MAX - 1)) return nullptr;
    const std::size_t wanted = static_cast<std::size_t>(size);
    if (fileBytes == nullptr || wanted > fileCapacity) {
        // The old place goes first, so that the allocator can grow it in place.
        std::free(fileBytes);
        fileCapacity = 0;
        fileBytes = static_cast<std::uint8_t*>(std::malloc(wanted > 0 ? wanted : 1));
        if (fileBytes == nullptr) return nullptr;
        fileCapacity = wanted;
    }
    return fileBytes;
}

// Whether the `size` bytes at `bytes` are a catalogue rather than a disk:
// by their content, as the catalogue library tells them.
QUORBEL_EXPORT(isCatalogue) int isCatalogue(const std::uint8_t* bytes, double size) {
    return catalog::looksLikeCatalogue(bytes, static_cast<std::size_t>(size)) ? 1 : 0;
}

// Adds the catalogue of `size` bytes that the script placed in the file's
// place, named by the name buffer, to the set the listings match against.
// The set takes the place itself, not a copy: the next file gets a place of
// its own. Returns 1 when it loaded, 0 when not: catalogueErrorText then
// says why, and the set is as it was.
QUORBEL_EXPORT(loadCatalogue) int loadCatalogue(double size) {
    fileName[sizeof fileName - 1] = '\0';
    std::memcpy(catalogueErrorName, fileName, sizeof fileName);
    if (catalogues == nullptr) catalogues = new (catalogueStorage) catalog::CatalogSet;
    if (fileBytes == nullptr || !(size >= 0) || size > static_cast<double>(fileCapacity)) {
        catalogueError = catalog::CatalogError();
        catalogueError.reason = catalog::Reason::kOutOfMemory;
        catalogueError.file = catalogueErrorName;
        return 0;
    }
    // The place may be a larger file's: the set keeps only what it needs.
    const std::size_t length = static_cast<std::size_t>(size);
    void* fitted =
        length < fileCapacity ? std::realloc(fileBytes, length > 0 ? length : 1) : nullptr;
    char* bytes = reinterpret_cast<char*>(fitted != nullptr ? fitted : fileBytes);
    fileBytes = nullptr;
    fileCapacity = 0;
    if (catalogues->adopt(catalogueErrorName, bytes, length, catalogueError)) return 1;
    catalogueError.file = catalogueErrorName;
    return 0;
}

// Why the last catalogue that failed did not load, to standard output in
// `language`: "catalogue NAME:LINE:COLUMN: REASON".
QUORBEL_EXPORT(catalogueErrorText) void catalogueErrorText(int language) {
    d88list::setLanguage(languageOf(language));
    d88list::Output text(stdout);
    d88list::putCatalogueErrorText(text, catalogueError);
    text.flush();
}

// The catalogues loaded, and the entries of single disks among them, as the
// listing's line of no match counts them.
QUORBEL_EXPORT(catalogueCount) int catalogueCount() {
    return catalogues != nullptr ? static_cast<int>(catalogues->catalogueCount()) : 0;
}

QUORBEL_EXPORT(catalogueDisks) double catalogueDisks() {
    double disks = 0;
    for (int k = 0; k < catalogueCount(); ++k) {
        const catalog::CatalogueInfo info = catalogues->catalogue(static_cast<std::uint32_t>(k));
        disks += info.entries - info.combined;
    }
    return disks;
}

// The summary of several files (d88list --summary's JSON Lines, to
// descriptor 3): begun afresh, then a file at a time as the script places
// each, then its end. The store keeps each file's name and two hashes of
// each image for the groups at the end, as d88list's does; the files
// themselves are placed one at a time, in the file's place.
namespace {

alignas(d88list::SummaryStore) unsigned char summaryStoreStorage[sizeof(d88list::SummaryStore)];
d88list::SummaryStore* summaryStore = nullptr;
alignas(d88list::SummaryRun) unsigned char summaryRunStorage[sizeof(d88list::SummaryRun)];
d88list::SummaryRun* summaryRun = nullptr;
// The summary's JSON Lines: an Output has no destructor to register.
d88list::Output summaryJson(kJsonDescriptor);

}  // namespace

QUORBEL_EXPORT(summaryBegin) void summaryBegin() {
    if (summaryStore != nullptr) summaryStore->~SummaryStore();
    summaryStore = new (summaryStoreStorage) d88list::SummaryStore;
    const d88list::SummaryOptions options{true, catalogueCount() > 0 ? catalogues : nullptr, false};
    summaryRun = new (summaryRunStorage) d88list::SummaryRun(options, summaryJson);
}

// The lines of the file of `size` bytes placed at `bytes`, named by the
// name buffer (its path in the folder chosen). Returns 1 when the file was
// listed, 0 when it got an error line.
QUORBEL_EXPORT(summaryFile) int summaryFile(const std::uint8_t* bytes, double size) {
    if (summaryRun == nullptr) return 0;
    fileName[sizeof fileName - 1] = '\0';
    d88::placeWebFile(bytes, static_cast<std::int64_t>(size));
    keptHashes.clear();
    const std::int64_t errors = summaryRun->counts().errors;
    if (!summaryStore->add(fileName)) {
        summaryRun->failed(fileName, {"list", d88list::summaryReasonText(d88list::kStoreFull)});
    } else {
        if (reader == nullptr) reader = new (readerStorage) D88Reader;
        summaryRun->listFile(*reader, *summaryStore, summaryStore->fileCount() - 1);
    }
    summaryJson.flush();
    return summaryRun->counts().errors == errors ? 1 : 0;
}

// The error line of the file named by the name buffer, which the browser
// could not read.
QUORBEL_EXPORT(summaryUnreadable) void summaryUnreadable() {
    if (summaryRun == nullptr) return;
    fileName[sizeof fileName - 1] = '\0';
    summaryRun->failed(fileName, {"read", "the browser could not read it"});
    summaryJson.flush();
}

// The counts and the groups of the same data under other headers; the
// summary is then over.
QUORBEL_EXPORT(summaryEnd) void summaryEnd() {
    if (summaryRun == nullptr) return;
    summaryRun->end(*summaryStore);
    // The store's memory goes back at once, for the files read next.
    summaryStore->~SummaryStore();
    summaryStore = nullptr;
    summaryRun = nullptr;
}

// Takes `size` bytes at `bytes` as the file; returns the number of images
// found, or -1 when it cannot be opened.
QUORBEL_EXPORT(openFile) int openFile(const std::uint8_t* bytes, double size) {
    fileName[sizeof fileName - 1] = '\0';
    d88::placeWebFile(bytes, static_cast<std::int64_t>(size));
    keptHashes.clear();
    imageHashes.clear();
    keptImage = -1;
    return openFresh() ? reader->getImageCount() : -1;
}

// The bytes of the file that reads have delivered so far, across opens: the
// script takes the difference around a call.
QUORBEL_EXPORT(bytesDelivered) double bytesDelivered() {
    return static_cast<double>(d88::webFileBytesDelivered());
}

// The bytes that the image hashers have taken so far, across files: the
// script takes the difference around a file's listings.
QUORBEL_EXPORT(bytesHashed) double bytesHashed() {
    return static_cast<double>(d88list::ImageHasher::bytesTaken());
}

// Examines each image of the open file as d88split does: which it writes as
// a file of its own, over which bytes, and why not the others. Returns the
// number of images, or -1 when the file cannot be opened; the parts' names
// are those d88split gives them beside the file.
QUORBEL_EXPORT(examineParts) int examineParts() {
    partCount = 0;
    tailStart = -1;
    if (!openFresh()) return -1;
    const bool countedWhole = reader->getFileError() == 0;
    reader->clearFileError();
    if (!partNames.begin(fileName, nullptr)) return -1;
    partCount = reader->getImageCount();
    for (std::int32_t k = 0; k < partCount; ++k) parts[k] = d88split::examineImage(*reader, k);
    tailStart = d88split::afterLastImage(parts, partCount, countedWhole, reader->getFileSize());
    return partCount;
}

namespace {

const d88split::Image* partAt(int image) {
    return image >= 0 && image < partCount ? &parts[image] : nullptr;
}

}  // namespace

// What becomes of image `image`: its d88split::ImageKind as a number (kPart
// 0, kRepeat 1, kZeroHeader 2, kHeaderGone 3, kReadError 4), or -1.
static_assert(static_cast<int>(d88split::ImageKind::kPart) == 0 &&
                  static_cast<int>(d88split::ImageKind::kReadError) == 4,
              "the script names the kinds by these numbers");
QUORBEL_EXPORT(partKind) int partKind(int image) {
    const d88split::Image* part = partAt(image);
    return part != nullptr ? static_cast<int>(part->kind) : -1;
}

QUORBEL_EXPORT(partOffset) double partOffset(int image) {
    const d88split::Image* part = partAt(image);
    return part != nullptr ? static_cast<double>(part->offset) : -1;
}

QUORBEL_EXPORT(partExtent) double partExtent(int image) {
    const d88split::Image* part = partAt(image);
    return part != nullptr ? static_cast<double>(part->extent) : -1;
}

// The bytes of a part that the file holds: its file's bytes.
QUORBEL_EXPORT(partInFile) double partInFile(int image) {
    const d88split::Image* part = partAt(image);
    return part != nullptr && part->kind == d88split::ImageKind::kPart
               ? static_cast<double>(part->inFile)
               : -1;
}

QUORBEL_EXPORT(partSameAs) int partSameAs(int image) {
    const d88split::Image* part = partAt(image);
    return part != nullptr ? part->sameAs : -1;
}

// The name of image `image`'s part, valid until the next call.
QUORBEL_EXPORT(partName) const char* partName(int image) {
    return partAt(image) != nullptr ? partNames.part(image) : nullptr;
}

// Where the bytes after the last image start, which d88split leaves out;
// -1 where there are none, or it is not known.
QUORBEL_EXPORT(partsTail) double partsTail() {
    return static_cast<double>(tailStart);
}

QUORBEL_EXPORT(cutRows) int cutRows() {
    return kRows;
}

QUORBEL_EXPORT(cutName) const char* cutName(int row) {
    return row >= 0 && row < kRows ? kCutTable[row].fileName : nullptr;
}

// The bytes quorbel writes for `row` after cutRow said kWrite: they stay
// until the next cut.
QUORBEL_EXPORT(cutBytes) const std::uint8_t* cutBytes(int row) {
    return row >= 0 && row < kRows ? cutBuffer + kCutTable[row].skip : nullptr;
}

QUORBEL_EXPORT(cutSize) int cutSize(int row) {
    return row >= 0 && row < kRows ? kCutTable[row].size : 0;
}

namespace {

// Opens the file afresh, narrowed to image `image` as the file of its own
// that d88split writes of it (as d88list --image N), or whole for -1.
bool openAs(int image) {
    if (!openFresh()) return false;
    if (image < 0) return true;
    const bool narrowed = reader->narrowToImage(image);
    reader->clearFileError();
    return narrowed;
}

}  // namespace

// Starts the cuts as quorbel starts them: a fresh cut buffer, image 0,
// sectors R 1 to 5; of the whole file for `image` -1, else of image
// `image`'s file of its own, as quorbel NAME.N.EXT cuts it. Returns the
// file error of that start (0 for none), or -1 when the file or the image
// cannot be opened; the cuts run either way, as quorbel's do.
QUORBEL_EXPORT(startCuts) int startCuts(int image) {
    if (!openAs(image)) return -1;
    reader->selectImage(0);
    const int error = reader->getFileError();
    reader->clearFileError();
    reader->setSectorRange(1, 5);
    return error;
}

// Runs `row` with the shared cut routine, in table order after startCuts;
// returns its CutAction as a number (kWrite 0, kSkip 1, kReadError 2,
// kInputFile 3), or -1 for a row that does not exist.
QUORBEL_EXPORT(cutRow) int cutRow(int row) {
    if (row < 0 || row >= kRows) return -1;
    return reader != nullptr ? static_cast<int>(runCut(*reader, kCutTable[row]).action) : -1;
}

// The phrase table, for the page's script: it says every word of the facts
// with these, in the page's language (0 English, 1 Japanese).
QUORBEL_EXPORT(phraseCount) int phraseCount() {
    return static_cast<int>(d88list::Say::kCount);
}

QUORBEL_EXPORT(phraseName) const char* phraseName(int id) {
    return id >= 0 && id < phraseCount() ? d88list::kPhraseNames[id] : nullptr;
}

QUORBEL_EXPORT(phraseText) const char* phraseText(int id, int language) {
    if (id < 0 || id >= phraseCount()) return nullptr;
    return d88list::phraseText(static_cast<d88list::Say>(id), language == 1
                                                                  ? d88list::Language::kJapanese
                                                                  : d88list::Language::kEnglish);
}

// Lists the file once, as d88list's text to standard output and as its
// JSON document to descriptor 3, and its messages to standard error; the
// text, and the JSON's text fields, in `language` (0 English, 1 Japanese),
// as d88list's are with --lang: the page asks for its own language. With
// catalogues loaded, as d88list's with --dat. The
// hashes of the first listing of the file are kept for the next. Returns 1
// when the file was read whole, 0 when a read failed, -1 when it cannot be
// opened.
QUORBEL_EXPORT(listFile) int listFile(int language) {
    if (!openFresh()) return -1;
    d88list::setLanguage(languageOf(language));
    d88list::Output text(stdout);
    d88list::Output json(kJsonDescriptor);
    d88list::Output err(stderr);
    const catalog::CatalogSet* matched = catalogueCount() > 0 ? catalogues : nullptr;
    const bool read =
        d88list::listTextAndJson(*reader, fileName, text, json, err, keptHashes, -1, matched);
    text.flush();
    json.flush();
    err.flush();
    return read ? 1 : 0;
}

// Lists image `image` as the file of its own that d88split writes, as
// d88list --image N does, in the one pass of listFile: the facts of the
// cuts that startCuts(image) runs. The hashes of the image's first listing
// are kept for the next. Returns 1 when it was read whole, 0 when a read
// failed, -1 when the file or the image cannot be opened.
QUORBEL_EXPORT(listImage) int listImage(int language, int image) {
    if (image < 0 || !openAs(image)) return -1;
    if (image != keptImage) imageHashes.clear();
    keptImage = image;
    d88list::setLanguage(language == 1 ? d88list::Language::kJapanese
                                       : d88list::Language::kEnglish);
    d88list::Output text(stdout);
    d88list::Output json(kJsonDescriptor);
    d88list::Output err(stderr);
    const catalog::CatalogSet* matched = catalogueCount() > 0 ? catalogues : nullptr;
    const bool read =
        d88list::listTextAndJson(*reader, fileName, text, json, err, imageHashes, image, matched);
    text.flush();
    json.flush();
    err.flush();
    return read ? 1 : 0;
}
