// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing of a D88 file: its facts (Facts.h), gathered track by track
// and rendered as they come in one of the views (Views.h): the text for
// people, the JSON document for scripts, or the map.
#pragma once

#include <cstdint>

#include "Facts.h"
#include "ImageHashes.h"
#include "Output.h"
#include "catalog/CatalogSet.h"
#include "d88/D88Reader.h"

namespace d88list {

enum class View { kText, kJson, kMap };

// Lists the file that `reader` has open, at `path`, to `out` as `view`; a
// map in colour when `colour` is set. A read error of the file, and a size
// that the system could not tell, go to `err` as messages once the listing
// is out (and into the JSON document too). Returns false when a read of the
// file failed or its size is unknown. The text stays
// within 5 bytes per byte of the file plus 256 KiB, the JSON within 10 bytes
// per byte plus 2 MiB, whatever the file holds: what would pass that is
// left out, with a remark.
//
// With `catalogues`, each hashed image is matched against them, and a file
// of several images is hashed and matched whole too, within the same bound
// of reads; the entries' texts then add to the output, at most
// kMaxCatalogueEntries matches and as many conflicts for each image and for
// the file. Without, nothing more is hashed, and nothing allocated.
// `ownImage` is the image of the file at `path` that the reader has been
// narrowed to (narrowToImage), or -1.
bool listFile(D88Reader& reader, const char* path, View view, Output& out, Output& err,
              bool colour = false, const catalog::CatalogSet* catalogues = nullptr,
              std::int32_t ownImage = -1);

// The hashes of a file's images that one listing decided, for the next
// listing of the same file to show without hashing its bytes again: the page
// lists a file again in another language. Each image is kept with its offset
// and extent and the file's size, and taken again only where all three match.
class KeptHashes {
  public:
    // Forgets every image: for another file, or the file changed.
    void clear();
    // The hashes kept for `image`, or nullptr.
    const ImageHashes* find(const ImageFacts& image) const;
    // Keeps the hashes of `image`, which has been hashed.
    void keep(const ImageFacts& image);
    // The whole file's hashes, kept for a file of `fileSize` bytes, or nullptr.
    const ImageHashes* findWhole(std::int64_t fileSize) const;
    void keepWhole(std::int64_t fileSize, const ImageHashes& hashes);

  private:
    struct Kept {
        bool kept;
        std::int64_t offset, extent, bytesInFile;
        ImageHashes hashes;
    };
    Kept images_[d88::kMaxImages] = {};
    Kept whole_ = {};
};

// Lists the file once as text to `textOut` and as the JSON document to
// `jsonOut`, both in the language set, with its messages to `err` once: the
// page shows both. The facts are gathered once, so each byte is read and
// each image hashed as for one listing; each output is what listFile gives
// for its view, within its own bound, and one that can no longer be written
// leaves the other going. The hashes of an image that `kept` holds are taken
// from there, and those computed are kept there. `ownImage` is as for
// listFile. With `catalogues`, the images and the whole file are matched as
// listFile matches them; the whole file's hashes are kept too.
bool listTextAndJson(D88Reader& reader, const char* path, Output& textOut, Output& jsonOut,
                     Output& err, KeptHashes& kept, std::int32_t ownImage = -1,
                     const catalog::CatalogSet* catalogues = nullptr);

}  // namespace d88list
