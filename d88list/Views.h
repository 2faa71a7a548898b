// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The three views of the facts: the text listing, the JSON document and the
// map. Each renders what it is handed, in the order the facts are gathered
// (the file and the cuts, then image by image and track by track), and
// decides nothing. Every view has the same members, so that one driver
// (Listing.cpp) serves them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Facts.h"
#include "JsonWriter.h"
#include "Messages.h"
#include "Output.h"

namespace d88list {

// Lines of text at most kColumns wide, as a terminal counts them
// (text/Columns.h): text is added in pieces, and a piece that does not fit
// goes on to a continuation line. A piece wider than a continuation line is
// broken between characters. Punctuation between pieces ends the piece
// before it, so that it is measured with it.
class Lines {
  public:
    static constexpr std::size_t kColumns = 100;
    explicit Lines(Output& out) : out_(out) {}
    // Starts a line with `indent` spaces; its continuation lines get
    // `continuation` spaces.
    void begin(std::size_t indent, std::size_t continuation);
    // `separator` (" " or "") then `length` bytes of `text`; at a line
    // break the separator is left out.
    void piece(const char* separator, const char* text, std::size_t length);
    void piece(const char* separator, const char* text);
    // Ends the line.
    void end();

  private:
    void breakLine();
    Output& out_;
    std::size_t column_ = 0;
    std::size_t continuation_ = 0;
    bool empty_ = true;  // nothing but the indent on this line yet
};

// A piece of text built with the Output interface, for Lines to place. Its
// bytes live in one static buffer: one phrase is built at a time.
class Phrase {
  public:
    Phrase();
    Output& out() { return out_; }
    // The bytes put since the last clear.
    const char* text();
    std::size_t length();
    void clear();

  private:
    Output out_;
};

// What the end of a listing says besides the facts.
struct ListingEnd {
    const char* path;
    int fileError;    // the first read error, 0 for none
    bool catalogues;  // catalogues were given: the JSON says what they say of the file
};

// What the catalogues say of an image, as the JSON document gives it:
// {matches, conflicts, leftOut}, or null where they were not consulted.
void putCatalogueJson(JsonWriter& json, const CatalogueFacts& facts);

class TextView {
  public:
    explicit TextView(Output& out) : out_(out), lines_(out) {}
    void begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const Layout& layout);
    void image(const ImageFacts& image);
    void track(const ImageFacts& image, const TrackFacts& track);
    void imageEnd(const ImageFacts& image, const Layout& layout);
    void stopped(const Remark& remark);
    void end(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const ListingEnd& end);
    // What the catalogues say, a line for each entry, at `indent`: the map
    // shows it too.
    void putCatalogue(const CatalogueFacts& facts, std::size_t indent);

  private:
    void flushImageRun();
    void flushTrackRun();
    // The records, each a piece; a comma after the last when `commaAfterLast`.
    void putRecords(const TrackFacts& track, bool commaAfterLast);
    void putCatalogueEntry(const CatalogueFacts& facts, const catalog::Entry& entry, bool conflict,
                           std::size_t indent);

    Output& out_;
    Lines lines_;
    Phrase phrase_;
    std::int32_t diskSizes_[d88::kMaxImages] = {};
    // A run of images that repeat one earlier header.
    std::int32_t imageRunFrom_ = -1, imageRunTo_ = -1, imageRunOf_ = -1;
    // A run of tracks that are earlier tracks, that lie beyond the file, or
    // that are absent.
    enum class TrackRun { kNone, kSame, kBeyond, kAbsent } trackRun_ = TrackRun::kNone;
    std::int32_t runFrom_ = -1, runTo_ = -1;
    TrackRef runFirstOf_ = {-1, -1}, runLastOf_ = {-1, -1};
    bool runInOrder_ = true;
    std::int32_t currentImage_ = -1;
};

class JsonView {
  public:
    explicit JsonView(Output& out) : out_(out), json_(out) {}
    void begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const Layout& layout);
    void image(const ImageFacts& image);
    void track(const ImageFacts& image, const TrackFacts& track);
    void imageEnd(const ImageFacts& image, const Layout& layout);
    void stopped(const Remark&) {}  // the remark is among the file's, at the end
    void end(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const ListingEnd& end);

  private:
    Output& out_;
    JsonWriter json_;
};

class MapView {
  public:
    // `colour`: escape sequences for a terminal that shows them.
    MapView(Output& out, bool colour) : out_(out), text_(out), colour_(colour) {}
    void begin(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const Layout& layout);
    void image(const ImageFacts& image);
    // A track of head 0 waits for head 1 of its cylinder: a row holds both.
    void track(const ImageFacts& image, const TrackFacts& track);
    void imageEnd(const ImageFacts&, const Layout&);
    void stopped(const Remark& remark);
    void end(const FileFacts& file, const CutFacts (&cuts)[kCutCount], const ListingEnd& end);

  private:
    // Puts the row of the cylinder that waits, if any.
    void flushRow();
    Output& out_;
    TextView text_;  // the verdicts, the image lines and the closing lines
    bool colour_;
    const CutFacts* cuts_ = nullptr;
    std::int32_t cylinder_ = -1;  // the cylinder whose row waits, or -1
    std::size_t width_ = 1;       // the cells of a side's line in this image
};

}  // namespace d88list
