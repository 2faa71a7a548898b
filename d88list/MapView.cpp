// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Phrases.h"
#include "Views.h"
#include "Words.h"

namespace d88list {

namespace {

// The state of a record, the most severe first: where a record has
// several, its cell shows the first.
enum class Cell { kStatus, kShort, kCountZero, kDeleted, kFm, kGood };

Cell cellOf(const Record& record) {
    if (record.status != 0) return Cell::kStatus;
    if (record.n > 23 || record.dataSize < (std::int64_t{128} << record.n)) return Cell::kShort;
    if (record.sectorCount == 0) return Cell::kCountZero;
    if (record.deleted != 0) return Cell::kDeleted;
    if (record.density != 0) return Cell::kFm;
    return Cell::kGood;
}

char glyphOf(Cell cell) {
    switch (cell) {
        case Cell::kStatus:
            return 'x';
        case Cell::kShort:
            return 's';
        case Cell::kCountZero:
            return '0';
        case Cell::kDeleted:
            return 'd';
        case Cell::kFm:
            return 'f';
        case Cell::kGood:
            break;
    }
    return '.';
}

// The colour of a cell (an SGR parameter), for a terminal.
const char* colourOf(Cell cell) {
    switch (cell) {
        case Cell::kStatus:
            return "31";
        case Cell::kShort:
        case Cell::kCountZero:
            return "33";
        case Cell::kDeleted:
            return "35";
        case Cell::kFm:
            return "36";
        case Cell::kGood:
            break;
    }
    return "32";
}

constexpr int kLabelWidth = 7;  // "  24.1 "

void putLabel(Output& out, std::int32_t trackIndex) {
    char label[kLabelWidth];
    for (char& c : label) c = ' ';
    std::int32_t c = trackIndex / 2;
    int at = 4;  // the cylinder's last digit, right-aligned
    do {
        label[at--] = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c > 0 && at >= 0);
    label[5] = '.';
    label[6] = static_cast<char>('0' + trackIndex % 2);
    out.put(label, kLabelWidth);
    out.put(' ');
}

}  // namespace

void MapView::begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount],
                    const Layout& layout) {
    cuts_ = cuts;
    text_.begin(file, cuts, layout);
    say(out_, Say::kMapLegend);
}

void MapView::image(const ImageFacts& image) {
    text_.image(image);
}

void MapView::track(const ImageFacts& image, const TrackFacts& track) {
    putLabel(out_, track.index);
    std::size_t column = kLabelWidth + 1;
    if (track.sameAs.image >= 0) {
        out_.put("= ");
        if (track.sameAs.image != image.index) {
            say(out_, Say::kImageTrackRef, {track.sameAs.image, track.sameAs.track});
        } else {
            say(out_, Say::kTrackRef, {track.sameAs.track});
        }
        out_.put('\n');
        return;
    }
    if (track.beyondFile) {
        say(out_, Say::kMapBeyondFile);
        out_.put('\n');
        return;
    }
    if (track.unformatted) {
        say(out_, Say::kMapUnformatted);
        out_.put('\n');
        return;
    }
    auto cell = [&](char glyph, const char* colour) {
        if (column + 1 > Lines::kColumns) {
            out_.put('\n');
            for (int i = 0; i <= kLabelWidth; ++i) out_.put(' ');
            column = kLabelWidth + 1;
        }
        if (colour_) {
            out_.put("\x1B[");
            out_.put(colour);
            out_.put('m');
        }
        out_.put(glyph);
        if (colour_) out_.put("\x1B[0m");
        ++column;
    };
    for (std::int32_t i = 0; i < track.count; ++i) {
        const Record& record = track.records[i];
        const Cell state = cellOf(record);
        char glyph = glyphOf(state);
        // The cuts run in image 0 only.
        for (int row = 0; row < kCutCount && image.index == 0; ++row) {
            const CutFacts& cut = cuts_[row];
            for (int k = 0; k < cut.sectorCount; ++k) {
                if (cut.sectorOffsets[k] != record.offset) continue;
                const char letter = cut.entry->fileName[0];
                glyph = state == Cell::kGood ? letter : static_cast<char>(letter - 'A' + 'a');
            }
        }
        cell(glyph, glyph >= 'A' && glyph <= 'Z' ? "1;32" : colourOf(state));
    }
    if (track.end == TrackEnd::kReadError) cell('!', "1;31");
    out_.put('\n');
}

void MapView::end(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const ListingEnd& end) {
    text_.end(file, cuts, end);
}

}  // namespace d88list
