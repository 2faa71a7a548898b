// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Helpers of the d88list tests: running it, its output as lines, checks that
// a text is readable (valid UTF-8 without control characters) and that a
// listing shows nothing that was not read, and JSON parsing.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ListedHashes.h"
#include "TestSupport.h"

using Json = nlohmann::json;

RunResult d88list(const std::vector<std::string>& args, const std::string& dir);

// The lines of `text`, each without its line feed.
std::vector<std::string> lines(const std::string& text);

// The lines of a text listing with each continuation line (one that starts
// with four spaces) joined to the line it continues.
std::vector<std::string> joinedLines(const std::string& text);

// Success when `text` is valid UTF-8 and holds no control character but
// the line feed, and no bidirectional control or line or paragraph
// separator.
::testing::AssertionResult readableText(const std::string& text);

// The document, or a discarded value when `text` is not one JSON document.
Json parseJson(const std::string& text);

// Each line of `text` as its JSON value (a discarded value for a line that
// is none): d88list --summary --json. Kept, as parseJson keeps a document,
// for the check of every line against the schema.
std::vector<Json> parseJsonLines(const std::string& text);

// The lines of `listing` after its cuts come in the good listing's order,
// each showing no more than its good line: the same line, a track line cut
// after one of its records where a read failed, or an image whose header
// could not be read. The image count may be lower where the chain's
// enumeration did not get to the end. The cuts of a file that failed give
// their own reasons; the cut tests check those.
::testing::AssertionResult listsOnlyWhatWasRead(const std::string& listing,
                                                const std::vector<std::string>& goodLines);

// What quorbel writes from `disk`, checked against what d88list's JSON
// `cuts` say of it: which files are written, the sectors read, and the
// filler after them.
void expectQuorbelAgrees(const std::string& disk, const Json& cuts);
