// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The words of the facts: how a remark, a stop, a warning or a layout reads,
// and the names of codes. Every view words a fact with these, so that the
// text, the JSON and the map say the same.
#pragma once

#include <cstdint>

#include "Facts.h"
#include "Output.h"

namespace d88list {

// The media type's name (2D, 2DD, 2HD, 1D, 1DD); null for another code.
const char* mediaName(std::int32_t type);
// The name of a sector status code; null for one without a name.
const char* statusName(std::uint8_t status);
// The JSON keys of a stop reason and a track end.
const char* stopKey(StopReason reason);
const char* endKey(TrackEnd end);

// The sentence of a remark, without a full stop.
void putRemark(Output& out, const Remark& remark);
// Why the run stopped at its stop sector, e.g. "no such sector on the track".
void putStopReason(Output& out, const CutFacts& cut);
// What is wrong with a warning's sector, after "sector C H R N: ".
void putWarning(Output& out, const Warning& warning);
// The JSON value of a verdict: "complete", "incomplete", "not written".
const char* verdictKey(Verdict verdict);
// The plain sentence of a cut's verdict, after "OP: incomplete: ", e.g.
// "7 of 12 sectors on the disk, the rest zero bytes".
void putVerdictText(Output& out, const CutFacts& cut);
// The layout warning of a side that the run passed through.
void putLayoutWarning(Output& out, const LayoutWarning& warning, const CutEntry& entry);
// The one plain line that says what quorbel makes of the file, with its
// full stop. `layout` as gatherCuts decides it.
void putSummary(Output& out, const CutFacts (&cuts)[kCutCount], const Layout& layout);
// How much of an image the file holds, after its disk size: ", all in the
// file", ", cut short: ...", nothing where the file's size is unknown.
void putImageInFile(Output& out, const ImageFacts& image);
// The layout hint of a cut whose first sector is missing.
void putLayoutHint(Output& out, const Layout& layout, const CutEntry& entry);

}  // namespace d88list
