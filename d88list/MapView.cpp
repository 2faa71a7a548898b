// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Phrases.h"
#include "Views.h"
#include "Words.h"
#include "text/Columns.h"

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

// A row is a cylinder: its label, head 0's side, a gap, head 1's side.
constexpr std::size_t kLabelWidth = 5;  // "  24 "
constexpr std::size_t kGap = 2;
// The most cells on a side's line: two sides within the line's columns.
constexpr std::size_t kSideCells = (Lines::kColumns - kLabelWidth - kGap) / 2;

// What a side of the row shows: nothing (no such track, or an absent one),
// a note in place of records, or a cell per record.
struct Side {
    enum class Kind { kEmpty, kNote, kCells } kind;
    std::size_t count;  // cells, or the note's bytes
    std::size_t noteColumns;
    char glyphs[kMaxTrackRecords + 1];  // a cell more, for a read error
    const char* colours[kMaxTrackRecords + 1];
    char note[256];
};
Side sides[2];

void clearSides() {
    for (Side& side : sides) {
        side.kind = Side::Kind::kEmpty;
        side.count = 0;
        side.noteColumns = 0;
    }
}

void toNote(void* context, const char* bytes, std::size_t length) {
    Side& side = *static_cast<Side*>(context);
    for (std::size_t i = 0; i < length && side.count < sizeof side.note; ++i)
        side.note[side.count++] = bytes[i];
}

// The cylinder right-aligned in the label's first 4 columns; the space
// after it comes with what follows.
void putLabel(Output& out, std::int32_t cylinder) {
    char label[kLabelWidth - 1];
    for (char& c : label) c = ' ';
    std::int32_t c = cylinder;
    int at = kLabelWidth - 2;  // the cylinder's last digit
    do {
        label[at--] = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c > 0 && at >= 0);
    out.put(label, sizeof label);
}

void putSpaces(Output& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.put(' ');
}

}  // namespace

void MapView::begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount],
                    const Layout& layout) {
    cuts_ = cuts;
    text_.begin(file, cuts, layout);
    say(out_, Say::kMapLegend);
    clearSides();
}

void MapView::image(const ImageFacts& image) {
    flushRow();
    width_ = 1;
    text_.image(image);
}

void MapView::track(const ImageFacts& image, const TrackFacts& track) {
    const std::int32_t cylinder = track.index / 2;
    if (cylinder != cylinder_) flushRow();
    cylinder_ = cylinder;
    Side& side = sides[track.index % 2];
    side.kind = Side::Kind::kNote;
    side.count = 0;
    Output note(toNote, &side);
    if (track.absent) {
        side.kind = Side::Kind::kEmpty;
    } else if (track.sameAs.image >= 0) {
        note.put("= ");
        if (track.sameAs.image != image.index) {
            say(note, Say::kImageTrackRef, {track.sameAs.image, track.sameAs.track});
        } else {
            say(note, Say::kTrackRef, {track.sameAs.track});
        }
    } else if (track.beyondFile) {
        say(note, Say::kMapBeyondFile);
    } else if (track.unformatted) {
        say(note, Say::kMapUnformatted);
    } else {
        side.kind = Side::Kind::kCells;
        for (std::int32_t i = 0; i < track.count; ++i) {
            const Record& record = track.records[i];
            // A record that the file's end cuts is short, whatever its header says.
            const bool cut = i == track.count - 1 && track.cutByFileEnd >= 0;
            Cell state = cellOf(record);
            if (cut && state != Cell::kStatus) state = Cell::kShort;
            char glyph = glyphOf(state);
            // The cuts run in image 0 only.
            for (int row = 0; row < kCutCount && image.index == 0; ++row) {
                const CutFacts& cutFacts = cuts_[row];
                for (int k = 0; k < cutFacts.sectorCount; ++k) {
                    if (cutFacts.sectorOffsets[k] != record.offset) continue;
                    const char letter = cutFacts.entry->fileName[0];
                    glyph = state == Cell::kGood ? letter : static_cast<char>(letter - 'A' + 'a');
                }
            }
            side.glyphs[side.count] = glyph;
            side.colours[side.count++] = glyph >= 'A' && glyph <= 'Z' ? "1;32" : colourOf(state);
        }
        if (track.end == TrackEnd::kReadError) {
            side.glyphs[side.count] = '!';
            side.colours[side.count++] = "1;31";
        }
    }
    note.flush();
    if (side.kind == Side::Kind::kNote) side.noteColumns = text::columnsOf(side.note, side.count);
    if (track.index % 2 == 1) flushRow();
}

void MapView::imageEnd(const ImageFacts& image, const Layout&) {
    flushRow();
    text_.putCatalogue(image.catalogue, 2);
}

void MapView::stopped(const Remark& remark) {
    flushRow();
    text_.stopped(remark);
}

void MapView::flushRow() {
    if (cylinder_ < 0) return;
    // Every side's cells start in one column: the widest track so far sets it.
    for (const Side& side : sides) {
        if (side.kind != Side::Kind::kCells) continue;
        const std::size_t cells = side.count < kSideCells ? side.count : kSideCells;
        if (cells > width_) width_ = cells;
    }
    const std::size_t width = width_;
    std::size_t lines = 1;
    for (const Side& side : sides) {
        if (side.kind != Side::Kind::kCells) continue;
        const std::size_t need = (side.count + width - 1) / width;
        if (need > lines) lines = need;
    }
    for (std::size_t line = 0; line < lines; ++line) {
        if (line == 0) {
            putLabel(out_, cylinder_);
        } else {
            putSpaces(out_, kLabelWidth - 1);
        }
        // Whether a side has anything on this line: no trailing spaces.
        auto shows = [&](const Side& side) {
            return side.kind == Side::Kind::kCells ? line * width < side.count
                                                   : side.kind == Side::Kind::kNote && line == 0;
        };
        const bool second = shows(sides[1]);
        if (shows(sides[0]) || second) out_.put(' ');
        // The columns that a side puts on this line.
        auto put = [&](const Side& side) -> std::size_t {
            if (side.kind == Side::Kind::kNote) {
                if (line > 0) return 0;
                out_.put(side.note, side.count);
                return side.noteColumns;
            }
            if (side.kind == Side::Kind::kEmpty) return 0;
            std::size_t shown = 0;
            for (std::size_t i = line * width; i < side.count && shown < width; ++i, ++shown) {
                if (colour_) {
                    out_.put("\x1B[");
                    out_.put(side.colours[i]);
                    out_.put('m');
                }
                out_.put(side.glyphs[i]);
                if (colour_) out_.put("\x1B[0m");
            }
            return shown;
        };
        const std::size_t first = put(sides[0]);
        if (second) {
            putSpaces(out_, (first < width ? width - first : 0) + kGap);
            put(sides[1]);
        }
        out_.put('\n');
    }
    clearSides();
    cylinder_ = -1;
}

void MapView::end(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const ListingEnd& end) {
    flushRow();
    text_.end(file, cuts, end);
}

}  // namespace d88list
