// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Listing.h"

#include <cstring>

#include "Facts.h"
#include "Views.h"

namespace d88list {

namespace {

FileFacts file;
CutFacts cuts[kCutCount];
ImageFacts image;
TrackFacts track;
// Hashes each image while its tracks are walked, so that no byte is read
// twice for it.
ImageHasher hasher;
// With catalogues, hashes a file of several images whole, from what the
// image hashers hash.
FileHasher wholeHasher;
// Counts what the listing reads, and hands the hasher what it reads.
ReadBudget reads;

constexpr std::int64_t kKiB = 1024;

// The listing stops before a piece that could pass `limit` bytes of output.
struct Budget {
    std::int64_t limit;  // -1: none, the file's size being unknown
    bool spent(const Output& out) const {
        return limit >= 0 && static_cast<std::int64_t>(out.count()) > limit;
    }
};

// The bound of a view's output for a file of `size` bytes, less room for
// the largest track and for what follows the images. A track of 1024
// records with every note is about 91 KiB of text (92 KiB with Windows'
// CRs) and less than 130 KiB of JSON; the end is a few KiB at most.
Budget budgetOf(View view, std::int64_t size) {
    if (size < 0) return {-1};
    if (view == View::kJson) return {10 * size + 2048 * kKiB - 256 * kKiB - 192 * kKiB};
    return {5 * size + 256 * kKiB - 96 * kKiB - 64 * kKiB};
}

// A view with its output and the bound of that output, and how its listing
// ended. Each view stops on its own: at its bound, or when its output can no
// longer be written; the file's own ends (the reads' bound) stop them all.
template <typename ViewOf>
struct Lane {
    Lane(ViewOf& viewOf, Output& output, View kind, std::int64_t fileSize)
        : view(viewOf), out(output), budget(budgetOf(kind, fileSize)) {}
    ViewOf& view;
    Output& out;
    Budget budget;
    bool stopped = false;
    Remark stop{RemarkKind::kListingCut, 0, -1};
    // Stopped inside the image being walked: it still gets that image's
    // end, with the layout of the tracks walked by then.
    bool stoppedInImage = false;
    Layout layoutAtStop{};
    // The first read error of the reads this view's listing took.
    int fileErrorAtStop = 0;

    bool open() const { return !stopped && out.error() == 0; }
    void stopAt(RemarkKind kind, std::int32_t at, std::int32_t before, int fileError) {
        stopped = true;
        stop = {kind, at, before};
        fileErrorAtStop = fileError;
    }
};

// The one pass over the file: its facts gathered once, each image hashed
// once, and each lane's view rendering them as they come, as a pass for
// that view alone would.
// The hashes of an image that `kept` holds are shown without hashing it.
template <typename... Lanes>
bool list(D88Reader& reader, const char* path, Output& err, KeptHashes* kept,
          const catalog::CatalogSet* catalogues, std::int32_t ownImage, Lanes&... lanes) {
    const auto each = [&](auto&& act) { (act(lanes), ...); };
    const auto anyOpen = [&] { return (lanes.open() || ...); };
    int fileError = 0;
    // A read that failed in the enumeration is kept for the report.
    takeFileError(reader, fileError);
    reads.begin(reader, reader.getFileSize());
    gatherFile(reader, path, file);
    file.ownImage = ownImage;
    takeFileError(reader, fileError);
    const bool wholeWanted = catalogues != nullptr && file.imageCount > 1;
    const ImageHashes* keptWhole =
        wholeWanted && kept != nullptr ? kept->findWhole(reader.getFileSize()) : nullptr;
    const bool wholeHashing = wholeWanted && keptWhole == nullptr && wholeHasher.begin(reader);
    if (wholeHashing) reads.follow(&wholeHasher);
    Layout layout;
    gatherCuts(reader, file, cuts, layout, fileError, reads);
    each([&](auto& lane) {
        lane.view.begin(file, cuts, layout);
        // The verdicts go out before the images are read.
        lane.out.flush();
    });

    // A listing that can no longer be written (its reader gone, a full disk)
    // reads no more of the file.
    for (std::int32_t index = 0; index < file.imageCount && anyOpen(); ++index) {
        each([&](auto& lane) {
            if (lane.open() && lane.budget.spent(lane.out))
                lane.stopAt(RemarkKind::kListingCut, index, -1, fileError);
        });
        if (!anyOpen()) break;
        if (!reads.allowsImage(reader.getImageStart(index))) {
            each([&](auto& lane) {
                if (lane.open()) lane.stopAt(RemarkKind::kReadsCut, index, -1, fileError);
            });
            break;
        }
        gatherImage(reader, file, index, image);
        takeFileError(reader, fileError);
        each([&](auto& lane) {
            if (lane.open()) lane.view.image(image);
        });
        if (image.sameAs >= 0 || !image.readable) continue;
        const ImageHashes* keptHashes =
            kept != nullptr && image.overlaps < 0 ? kept->find(image) : nullptr;
        const bool hashing = keptHashes == nullptr && image.overlaps < 0 && hasher.beginFed(reader);
        if (hashing) {
            hasher.follow(wholeHashing ? &wholeHasher : nullptr);
            reads.feed(&hasher);
        }
        ImageTracks tracks(reader, file, image, reads);
        const auto stopInImage = [&](auto& lane, RemarkKind kind, std::int32_t before) {
            lane.stopAt(kind, index, before, fileError);
            lane.stoppedInImage = true;
            lane.layoutAtStop = tracks.layout();
        };
        while (anyOpen() && tracks.next(track)) {
            takeFileError(reader, fileError);
            each([&](auto& lane) {
                if (!lane.open()) return;
                if (lane.budget.spent(lane.out))
                    stopInImage(lane, RemarkKind::kListingCut, track.index);
                else
                    lane.view.track(image, track);
            });
        }
        // A listing that can no longer be written shows no hashes: when no
        // view is left for this image's end, the rest of the image is not
        // read for them.
        if (!anyOpen() && !((lanes.stoppedInImage && lanes.out.error() == 0) || ...)) {
            reads.feed(nullptr);
            if (hashing) hasher.abandon();
            break;
        }
        if (tracks.cutBefore() >= 0) {
            each([&](auto& lane) {
                if (lane.open()) stopInImage(lane, RemarkKind::kReadsCut, tracks.cutBefore());
            });
        }
        // What the walk left out of the image is read here, so that the
        // hashes never depend on what was listed; the budget kept room for it.
        if (keptHashes != nullptr) {
            image.hashes = *keptHashes;
            image.hashed = true;
        } else {
            image.hashed = hashing && hasher.finish(image.hashes);
            if (image.hashed && kept != nullptr) kept->keep(image);
        }
        reads.feed(nullptr);
        takeFileError(reader, fileError);
        if (image.hashed && catalogues != nullptr)
            image.catalogue = decideCatalogue(*catalogues, image.hashes, Offered::kDisks);
        each([&](auto& lane) {
            if (lane.out.error() != 0 || (lane.stopped && !lane.stoppedInImage)) return;
            lane.view.imageEnd(image, lane.stoppedInImage ? lane.layoutAtStop : tracks.layout());
            if (lane.stoppedInImage) lane.fileErrorAtStop = fileError;
            lane.stoppedInImage = false;
        });
    }
    if (wholeHashing) {
        // The room for the rest of the file was kept from the start.
        if (((lanes.out.error() == 0) || ...)) {
            file.wholeHashed = wholeHasher.finish(file.wholeHashes);
        } else {
            wholeHasher.abandon();
        }
        reads.follow(nullptr);
        takeFileError(reader, fileError);
        if (file.wholeHashed && kept != nullptr && fileError == 0)
            kept->keepWhole(reader.getFileSize(), file.wholeHashes);
    } else if (keptWhole != nullptr) {
        file.wholeHashes = *keptWhole;
        file.wholeHashed = true;
    }
    if (file.wholeHashed)
        file.catalogue = decideCatalogue(*catalogues, file.wholeHashes, Offered::kAll);
    reads.end();
    each([&](auto& lane) {
        // The stop is the last of the file's remarks, in this view alone.
        const int remarkCount = file.remarkCount;
        if (lane.stopped) {
            if (file.remarkCount < kMaxFileRemarks) file.remarks[file.remarkCount++] = lane.stop;
            lane.view.stopped(lane.stop);
        }
        lane.view.end(
            file, cuts,
            {path, lane.stopped ? lane.fileErrorAtStop : fileError, catalogues != nullptr});
        file.remarkCount = remarkCount;
    });
    // A size the system could not tell leaves the listing without the
    // facts that need it: as much a failure as a read.
    if (file.sizeError != 0)
        putFileError(err, "tell the size of", path, file.sizeError, text::Escapes::kText);
    if (fileError != 0) putFileError(err, "read", path, fileError, text::Escapes::kText);
    return fileError == 0 && file.sizeError == 0;
}

bool listAs(D88Reader& reader, const char* path, View view, Output& out, Output& err, bool colour,
            const catalog::CatalogSet* catalogues, std::int32_t ownImage) {
    const std::int64_t size = reader.getFileSize();
    switch (view) {
        case View::kJson: {
            JsonView json(out);
            Lane<JsonView> lane(json, out, view, size);
            return list(reader, path, err, nullptr, catalogues, ownImage, lane);
        }
        case View::kMap: {
            MapView map(out, colour);
            Lane<MapView> lane(map, out, view, size);
            return list(reader, path, err, nullptr, catalogues, ownImage, lane);
        }
        case View::kText:
            break;
    }
    TextView text(out);
    Lane<TextView> lane(text, out, view, size);
    return list(reader, path, err, nullptr, catalogues, ownImage, lane);
}

}  // namespace

bool listFile(D88Reader& reader, const char* path, View view, Output& out, Output& err, bool colour,
              const catalog::CatalogSet* catalogues, std::int32_t ownImage) {
    return listAs(reader, path, view, out, err, colour, catalogues, ownImage);
}

bool listTextAndJson(D88Reader& reader, const char* path, Output& textOut, Output& jsonOut,
                     Output& err, KeptHashes& kept, std::int32_t ownImage,
                     const catalog::CatalogSet* catalogues) {
    const std::int64_t size = reader.getFileSize();
    TextView text(textOut);
    JsonView json(jsonOut);
    Lane<TextView> textLane(text, textOut, View::kText, size);
    Lane<JsonView> jsonLane(json, jsonOut, View::kJson, size);
    return list(reader, path, err, &kept, catalogues, ownImage, textLane, jsonLane);
}

void KeptHashes::clear() {
    for (Kept& entry : images_) entry.kept = false;
    whole_.kept = false;
}

const ImageHashes* KeptHashes::findWhole(std::int64_t fileSize) const {
    return whole_.kept && whole_.bytesInFile == fileSize ? &whole_.hashes : nullptr;
}

void KeptHashes::keepWhole(std::int64_t fileSize, const ImageHashes& hashes) {
    whole_ = {true, 0, fileSize, fileSize, hashes};
}

const ImageHashes* KeptHashes::find(const ImageFacts& facts) const {
    if (facts.index < 0 || facts.index >= d88::kMaxImages) return nullptr;
    const Kept& k = images_[facts.index];
    const bool same = k.kept && k.offset == facts.offset && k.extent == facts.extent &&
                      k.bytesInFile == facts.bytesInFile;
    return same ? &k.hashes : nullptr;
}

void KeptHashes::keep(const ImageFacts& facts) {
    if (facts.index < 0 || facts.index >= d88::kMaxImages) return;
    images_[facts.index] = {true, facts.offset, facts.extent, facts.bytesInFile, facts.hashes};
}

}  // namespace d88list
