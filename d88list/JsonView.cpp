// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include <cstring>
#include <string_view>

#include "Views.h"
#include "Words.h"
#include "text/Names.h"

namespace d88list {

namespace {

// Writes the four ID values as a bare array in the order c, h, r, n: a sector with c 0, h 1, r 3
// and n 2 gives [0,1,3,2].
void putSectorId(JsonWriter& json, std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n) {
    json.beginArray();
    json.number(c);
    json.number(h);
    json.number(r);
    json.number(n);
    json.endArray();
}

// A negative image index means that there is no such track, and the reference is then null rather
// than an object with odd numbers.
void putTrackRef(JsonWriter& json, const TrackRef& ref) {
    if (ref.image < 0) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("image");
    json.number(ref.image);
    json.key("track");
    json.number(ref.track);
    json.endObject();
}

// A catalogue's text, or null where the catalogue gives none.
void putCatalogueText(JsonWriter& json, std::string_view text) {
    // The data pointer decides, not the length: an empty text with a non-null pointer is written
    // as an empty string, so a reader can tell it from a text that was not given.
    if (text.data() == nullptr) {
        json.null();
        return;
    }
    text::putUtf8Text(json.beginString().textSink(), text.data(), text.size(),
                      text::Escapes::kJson);
    json.endString();
}

// Writes one object per entry, and an empty array for a count of 0. An entry does not carry its
// texts itself; they are looked up through facts.set, which must be the set that the entries came
// from.
void putCatalogueEntries(JsonWriter& json, const CatalogueFacts& facts,
                         const catalog::Entry* const* entries, int count) {
    json.beginArray();
    for (int i = 0; i < count; ++i) {
        const catalog::EntryStrings texts = facts.set->strings(*entries[i]);
        json.beginObject();
        json.key("catalogue");
        putCatalogueText(json, texts.catalogue);
        json.key("entry");
        putCatalogueText(json, texts.entry);
        json.key("description");
        putCatalogueText(json, texts.description);
        json.key("part");
        putCatalogueText(json, texts.part);
        json.key("partId");
        putCatalogueText(json, texts.partId);
        json.key("rom");
        putCatalogueText(json, texts.rom);
        json.key("status");
        json.string(catalog::statusKey(entries[i]->status));
        json.endObject();
    }
    json.endArray();
}

// {matches, conflicts, leftOut}, the deciding match first; null when the
// catalogues were not consulted.
void putCatalogue(JsonWriter& json, const CatalogueFacts& facts) {
    if (!facts.consulted) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("matches");
    putCatalogueEntries(json, facts, facts.matches, facts.matchCount);
    json.key("conflicts");
    putCatalogueEntries(json, facts, facts.conflicts, facts.conflictCount);
    json.key("leftOut");
    // One operand is widened first, so that the sum is made in 64 bits.
    json.number(std::int64_t{facts.matchesLeftOut} + facts.conflictsLeftOut);
    json.endObject();
}

// Writes the elements only. The caller opens and closes the array, which lets JsonView::end join
// two lists in one.
void putRemarks(JsonWriter& json, const Remark* remarks, int count) {
    for (int i = 0; i < count; ++i) {
        putRemark(json.beginString(), remarks[i]);
        json.endString();
    }
}

// Writes one cut with the same keys whatever its outcome: what does not apply is null or an empty
// array, so a reader need not test whether a key is there. cut.entry must not be null.
void putCut(JsonWriter& json, const CutFacts& cut) {
    const CutEntry& entry = *cut.entry;
    json.beginObject();
    json.key("output");
    json.string(entry.fileName);
    json.key("track");
    json.number(entry.trackIndex);
    json.key("first");
    putSectorId(json, entry.c, entry.h, entry.r, entry.n);
    json.key("sectorsWanted");
    json.number(cut.sectorsWanted);
    json.key("sectorsRead");
    json.number(cut.sectorsRead);
    json.key("bytesFromDisk");
    json.number(cut.bytesFromDisk);
    json.key("written");
    json.boolean(cut.written);
    json.key("verdict");
    json.string(verdictKey(cut.verdict));
    json.key("verdictText");
    putVerdictText(json.beginString(), cut);
    json.endString();
    json.key("refusal");
    if (cut.refused) {
        json.string("input file");
    } else {
        json.null();
    }
    json.key("stop");
    // cut.stop is read only when there is a reason; without one the whole stop is null.
    if (cut.reason == StopReason::kNone) {
        json.null();
    } else {
        json.beginObject();
        json.key("track");
        json.number(cut.stop.trackIndex);
        json.key("sector");
        putSectorId(json, cut.stop.c, cut.stop.h, cut.stop.r, cut.stop.n);
        json.key("reason");
        json.string(stopKey(cut.reason));
        json.endObject();
    }
    json.key("sectors");
    json.beginArray();
    for (int i = 0; i < cut.sectorCount; ++i) {
        const RunSector& sector = cut.sectors[i];
        json.beginObject();
        json.key("track");
        json.number(sector.track);
        json.key("index");
        // A negative index marks a sector that has no place to name in its track; it is written as
        // null while its track and bytes are still given.
        if (sector.index < 0) {
            json.null();
        } else {
            json.number(sector.index);
        }
        json.key("bytes");
        json.number(sector.bytes);
        json.endObject();
    }
    json.endArray();
    json.key("warnings");
    json.beginArray();
    // Two sorts of warning share this array, those of the layout first and then those of single
    // sectors. The keys after "kind" differ between them, so a reader has to look at "kind" before
    // the rest; both end with a readable "text".
    for (int i = 0; i < cut.layoutWarningCount; ++i) {
        const LayoutWarning& warning = cut.layoutWarnings[i];
        json.beginObject();
        json.key("kind");
        json.string("layout");
        json.key("track");
        json.number(warning.track);
        json.key("n");
        json.number(warning.n);
        json.key("firstR");
        json.number(warning.firstR);
        json.key("lastR");
        json.number(warning.lastR);
        json.key("text");
        putLayoutWarning(json.beginString(), warning, entry);
        json.endString();
        json.endObject();
    }
    for (int i = 0; i < cut.warningCount; ++i) {
        const Warning& warning = cut.warnings[i];
        const Record& record = warning.record;
        json.beginObject();
        json.key("kind");
        json.string("sector");
        json.key("track");
        json.number(warning.track);
        json.key("sector");
        putSectorId(json, record.c, record.h, record.r, record.n);
        json.key("status");
        json.number(record.status);
        json.key("statusName");
        // A status without a name gives null here; its number is written just before, so nothing
        // is lost.
        if (const char* name = statusName(record.status)) {
            json.string(name);
        } else {
            json.null();
        }
        json.key("deleted");
        json.number(record.deleted);
        json.key("density");
        json.number(record.density);
        json.key("foundIn");
        putTrackRef(json, warning.area);
        json.key("pastImageEnd");
        json.boolean(warning.pastImageEnd);
        json.key("text");
        putWarning(json.beginString(), warning);
        json.endString();
        json.endObject();
    }
    json.endArray();
    json.key("filler");
    json.beginArray();
    for (int i = 0; i < cut.fillerCount; ++i) {
        const FillerPart& part = cut.filler[i];
        json.beginObject();
        json.key("from");
        json.number(part.from);
        json.key("to");
        json.number(part.to);
        json.key("source");
        // A source that is not negative is an index into kCutTable, and the file name of that cut
        // is written. A negative one means that the filler came from no cut.
        if (part.source < 0) {
            json.null();
        } else {
            json.string(kCutTable[part.source].fileName);
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

}  // namespace

// Gives callers outside this file the same object that the listing holds, since putCatalogue is
// local to it.
void putCatalogueJson(JsonWriter& json, const CatalogueFacts& facts) {
    putCatalogue(json, facts);
}

// Opens the listing's object and leaves its "images" array open. The calls that follow must keep
// to an order: image for each image, then its track calls and imageEnd, and end once after the
// last image.
void JsonView::begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount],
                     const Layout& layout) {
    json_.beginObject();
    json_.key("format");
    json_.number(3);
    json_.key("summary");
    // The summary stands at the front, so the cuts and the layout must already hold their results
    // here, although the cuts themselves are written only in end.
    putSummary(json_.beginString(), cuts, layout);
    json_.endString();
    json_.key("file");
    text::putPath(json_.beginString().textSink(), file.path, text::Escapes::kJson);
    json_.endString();
    // A path that is not valid UTF-8 cannot stand unchanged in a JSON string, so its exact bytes
    // follow in hex. The key is left out for other paths.
    if (!text::isUtf8(file.path)) {
        json_.key("pathBytes");
        json_.hex(file.path, std::strlen(file.path));
    }
    json_.key("ownImage");
    if (file.ownImage < 0) {
        json_.null();
    } else {
        json_.number(file.ownImage);
    }
    json_.key("fileSize");
    // A negative size means that it could not be told; the cause, if sizeError holds one, is
    // listed under "errors" by end.
    if (file.fileSize < 0) {
        json_.null();
    } else {
        json_.number(file.fileSize);
    }
    json_.key("looksLikeD88");
    json_.boolean(file.looksLikeD88);
    json_.key("images");
    json_.beginArray();
}

// Writes the head of one image and leaves its object and its "tracks" array open for track and
// imageEnd. An image that is the same as an earlier one, or whose header could not be read, is
// closed here at once; track and imageEnd must not be called for it, or the brackets would no
// longer match.
void JsonView::image(const ImageFacts& image) {
    json_.beginObject();
    json_.key("index");
    json_.number(image.index);
    json_.key("offset");
    json_.number(image.offset);
    if (image.sameAs >= 0) {
        json_.key("sameAs");
        json_.number(image.sameAs);
        json_.endObject();
        return;
    }
    if (!image.readable) {
        json_.key("error");
        json_.string("header could not be read");
        json_.endObject();
        return;
    }
    json_.key("sameAs");
    json_.null();
    json_.key("name");
    // The name is given twice: as readable text, and below as the hex of the same nameLength
    // bytes, from which the stored name can be had exactly.
    text::putDiskName(json_.beginString().textSink(), image.name,
                      static_cast<std::size_t>(image.nameLength), text::Escapes::kJson);
    json_.endString();
    json_.key("nameBytes");
    json_.hex(image.name, static_cast<std::size_t>(image.nameLength));
    json_.key("mediaType");
    json_.number(image.mediaType);
    json_.key("mediaName");
    if (const char* name = mediaName(image.mediaType)) {
        json_.string(name);
    } else {
        json_.null();
    }
    json_.key("writeProtect");
    json_.number(image.writeProtect);
    json_.key("diskSize");
    json_.number(image.diskSize);
    json_.key("bytesInFile");
    // A negative count means that it is not known, which is not the same as 0 bytes in the file.
    if (image.bytesInFile < 0) {
        json_.null();
    } else {
        json_.number(image.bytesInFile);
    }
    json_.key("cutShort");
    json_.boolean(image.cutShort);
    json_.key("remarks");
    json_.beginArray();
    putRemarks(json_, image.remarks, image.remarkCount);
    json_.endArray();
    json_.key("tracks");
    json_.beginArray();
}

// Adds one track to the array that image left open. An absent track gets only its index, its
// offset and "absent", and its object is closed early; for other tracks the key "absent" does not
// appear.
void JsonView::track(const ImageFacts&, const TrackFacts& track) {
    json_.beginObject();
    json_.key("index");
    json_.number(track.index);
    json_.key("offset");
    json_.number(track.offset);
    if (track.absent) {
        json_.key("absent");
        json_.boolean(true);
        json_.endObject();
        return;
    }
    json_.key("sameAs");
    putTrackRef(json_, track.sameAs);
    json_.key("unformatted");
    json_.boolean(track.unformatted);
    json_.key("beyondFile");
    json_.boolean(track.beyondFile);
    json_.key("end");
    // How the track ended is told only for a track that is not the same as another; a reader
    // follows "sameAs" to find it for the rest.
    if (track.sameAs.image >= 0) {
        json_.null();
    } else {
        json_.string(endKey(track.end));
    }
    json_.key("sectors");
    json_.beginArray();
    for (std::int32_t i = 0; i < track.count; ++i) {
        const Record& record = track.records[i];
        json_.beginObject();
        json_.key("c");
        json_.number(record.c);
        json_.key("h");
        json_.number(record.h);
        json_.key("r");
        json_.number(record.r);
        json_.key("n");
        json_.number(record.n);
        json_.key("sectorCount");
        json_.number(record.sectorCount);
        json_.key("density");
        json_.number(record.density);
        json_.key("deleted");
        json_.number(record.deleted);
        json_.key("status");
        json_.number(record.status);
        json_.key("dataSize");
        json_.number(record.dataSize);
        json_.key("offset");
        json_.number(record.offset);
        // Only the last record can be cut by the file's end, so only it may get this key. With a
        // dataSize of 256 and cutByFileEnd at 100 it says 100; 0 is written too, for a record with
        // none of its data in the file, and a negative value means no cut.
        if (i == track.count - 1 && track.cutByFileEnd >= 0) {
            json_.key("bytesInFile");
            json_.number(track.cutByFileEnd);
        }
        json_.endObject();
    }
    json_.endArray();
    json_.endObject();
}

// Closes the "tracks" array first and the image's object last, so it must be called once for each
// image left open, even one without tracks.
void JsonView::imageEnd(const ImageFacts& image, const Layout& layout) {
    json_.endArray();
    if (image.hashed) {
        // Sized for the longest digest and its terminating null: SHA-1 has 20 bytes, which makes
        // 40 digits and 41 characters. The shorter CRC-32 and MD5 reuse the same buffer.
        char hex[2 * digest::Sha1::kDigestSize + 1];
        const ImageHashes& hashes = image.hashes;
        digest::toHex(hashes.crc32, sizeof hashes.crc32, hex);
        json_.key("crc32");
        json_.string(hex);
        digest::toHex(hashes.md5, sizeof hashes.md5, hex);
        json_.key("md5");
        json_.string(hex);
        digest::toHex(hashes.sha1, sizeof hashes.sha1, hex);
        json_.key("sha1");
        json_.string(hex);
        digest::toHex(hashes.dataSha1, sizeof hashes.dataSha1, hex);
        json_.key("dataSha1");
        json_.string(hex);
        // Without a consulted catalogue the key is left out altogether, so putCatalogue never
        // writes its null from here.
        if (image.catalogue.consulted) {
            json_.key("catalogue");
            putCatalogue(json_, image.catalogue);
        }
    }
    json_.key("layout");
    // An unknown layout is null, and its other fields are not read.
    if (!layout.known) {
        json_.null();
    } else {
        json_.beginObject();
        json_.key("sectorsPerTrack");
        json_.number(layout.sectorsPerTrack);
        json_.key("n");
        json_.number(layout.n);
        json_.key("firstR");
        json_.number(layout.firstR);
        json_.key("lastR");
        json_.number(layout.lastR);
        json_.endObject();
    }
    json_.endObject();
}

// Closes the "images" array that begin opened, writes what concerns the whole file and closes the
// listing. Every image must be closed by now.
void JsonView::end(const FileFacts& file, const CutFacts (&cuts)[kCutCount],
                   const ListingEnd& end) {
    json_.endArray();
    if (end.catalogues) {
        // Of a file of several images, hashed whole; null for one image
        // (its image's says it) or where the whole could not be hashed.
        json_.key("catalogue");
        putCatalogue(json_, file.catalogue);
    }
    json_.key("cuts");
    json_.beginArray();
    for (const CutFacts& cut : cuts) putCut(json_, cut);
    json_.endArray();
    json_.key("remarks");
    json_.beginArray();
    // The reasons and the remarks go into one array, the reasons first, with nothing to mark where
    // one list ends and the other begins.
    putRemarks(json_, file.reasons, file.reasonCount);
    putRemarks(json_, file.remarks, file.remarkCount);
    json_.endArray();
    json_.key("errors");
    json_.beginArray();
    // The two errors are independent: either, both or neither may be listed, and the array is
    // empty when both codes are 0. Each text names the action that failed and the path.
    if (file.sizeError != 0) {
        putFileError(json_.beginString(), "tell the size of", end.path, file.sizeError,
                     text::Escapes::kJson);
        json_.endString();
    }
    if (end.fileError != 0) {
        putFileError(json_.beginString(), "read", end.path, end.fileError, text::Escapes::kJson);
        json_.endString();
    }
    json_.endArray();
    json_.endObject();
    // The newline is no part of the JSON value, so it goes to out_ directly and not through the
    // writer.
    out_.put('\n');
}

}  // namespace d88list
