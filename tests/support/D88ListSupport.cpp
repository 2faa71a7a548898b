// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "D88ListSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Runs d88list for the tests and judges what it prints, as text and as JSON. Text listings are
// split at line feeds and their continuation lines folded back, so that a listing taken while
// reads fail can be walked beside a good one. The JSON parsers return discarded values instead of
// throwing, and keep a copy of their input when QUORBEL_JSON_DIR is set. The last check runs
// quorbel itself on the same disk and compares the files it leaves with the JSON report.
RunResult d88list(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(d88listPath(), args, dir);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::size_t start = 0;
    // Only text closed by a line feed counts as a line: "a\nb" gives "a" alone, and an empty text
    // gives no lines.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        all.push_back(text.substr(start, end - start));
    }
    return all;
}

std::vector<std::string> joinedLines(const std::string& text) {
    std::vector<std::string> joined;
    for (const std::string& line : lines(text)) {
        // The empty check comes first because back() needs an element; a first line that is
        // indented is kept as it stands.
        if (!joined.empty() && line.rfind("    ", 0) == 0) {
            joined.back() += " " + line.substr(line.find_first_not_of(' '));
        } else {
            joined.push_back(line);
        }
    }
    return joined;
}

::testing::AssertionResult readableText(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The high bits of the lead byte give the length of the sequence. 0 marks a byte that
        // cannot lead one: a continuation byte (0x80 to 0xBF) or 0xF8 and above.
        std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
        std::uint32_t point = length == 1   ? lead
                              : length == 2 ? lead & 0x1F
                              : length == 3 ? lead & 0x0F
                                            : lead & 0x07;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. Setting
        // length to 0 marks the sequence as bad and also ends the loop. Past the end of the text
        // `next` is 0, which is no continuation byte, so a sequence cut short is refused too.
        for (std::size_t i = 1; length != 0 && i < length; ++i) {
            const unsigned char next =
                at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
            if ((next & 0xC0) != 0x80) length = 0;
            point = (point << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. It refuses overlong
        // forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length == 0 || point < least[length] || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return ::testing::AssertionFailure() << "no UTF-8 at byte " << at << ":\n" << text;
        }
        // Tab and carriage return are refused as well, and so are DEL and the range 0x80 to 0x9F
        // that follows it.
        if ((point < 0x20 && point != '\n') || (point >= 0x7F && point <= 0x9F)) {
            return ::testing::AssertionFailure()
                   << "control character " << point << " at byte " << at << ":\n"
                   << text;
        }
        // Characters that reorder the text around them or break its line.
        if (point == 0x061C || point == 0x200E || point == 0x200F ||
            (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) ||
            point == 0x2028 || point == 0x2029) {
            return ::testing::AssertionFailure()
                   << "bidirectional control or separator U+" << std::hex << point << " at byte "
                   << std::dec << at << ":\n"
                   << text;
        }
        at += length;
    }
    return ::testing::AssertionSuccess();
}

Json parseJson(const std::string& text) {
    Json document = Json::parse(text, nullptr, false);
    // Kept for the check against the schema, which runs after the tests.
    const char* keep = std::getenv("QUORBEL_JSON_DIR");
    // A discarded value is no object, so text that failed to parse is not kept.
    if (keep != nullptr && document.is_object()) {
        static int count = 0;
        // Process id and counter keep the names apart when one test parses several documents or
        // runs in several processes. current_test_info() is null outside a running test, so with
        // the variable set this needs one.
        const std::string name = std::string(keep) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-" + std::to_string(::getpid()) + "-" + std::to_string(count++) +
                                 ".json";
        EXPECT_TRUE(writeFile(name, Bytes(text.begin(), text.end()))) << name;
    }
    return document;
}

std::vector<Json> parseJsonLines(const std::string& text) {
    std::vector<Json> values;
    for (const std::string& line : lines(text)) values.push_back(Json::parse(line, nullptr, false));
    const char* keep = std::getenv("QUORBEL_JSON_DIR");
    // Unlike parseJson, this keeps the text even when some line did not parse. The counter is
    // separate from parseJson's, and the .jsonl ending keeps equal counts from naming the same
    // file.
    if (keep != nullptr) {
        static int count = 0;
        const std::string name = std::string(keep) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-" + std::to_string(::getpid()) + "-" + std::to_string(count++) +
                                 ".jsonl";
        EXPECT_TRUE(writeFile(name, Bytes(text.begin(), text.end()))) << name;
    }
    return values;
}

namespace {

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first, since the subtraction would wrap for a text shorter than `end`.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The records of a track line, one by one: "0 0 1-3 3 (3 x 1024 bytes)"
// gives "0 0 1 3", "0 0 2 3" and "0 0 3 3".
std::vector<std::string> recordsOf(const std::string& entries) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < entries.size()) {
        std::size_t end = entries.find(", ", start);
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        unsigned c, h, from, to, n;
        char rest[8];
        // All six fields must match, so only a range followed by a bracket is expanded; any other
        // entry stays whole. %7s leaves room for the terminator in rest[8].
        if (std::sscanf(entry.c_str(), "%u %u %u-%u %u (%7s", &c, &h, &from, &to, &n, rest) == 6) {
            for (unsigned r = from; r <= to; ++r) {
                records.push_back(std::to_string(c) + " " + std::to_string(h) + " " +
                                  std::to_string(r) + " " + std::to_string(n));
            }
        } else {
            records.push_back(entry);
        }
        // Skips the two characters of ", ". After the last entry this lands beyond the end, which
        // stops the loop.
        start = end + 2;
    }
    return records;
}

// True when `line` shows no more than the good line `good` does.
bool showsOnlyWhatWasRead(const std::string& line, const std::string& good) {
    if (line == good) return true;
    // The file's length is taken once, at open: a file that shrinks later
    // fails its reads, and holds no less of an image than it did.
    if (startsWith(good, "image ")) {
        // For a good line "image 2 at offset 688" the one other line accepted is "image 2: header
        // could not be read".
        return line == good.substr(0, good.find(" at offset")) + ": header could not be read";
    }
    if (startsWith(good, "  track ")) {
        // The records before a failed read or the end of the file, each
        // whole, then the remark.
        for (const std::string remark :
             {" (a read of the file failed here)", " (the file ends inside this track)",
              " the file ends inside its first header"}) {
            if (!endsWith(line, remark)) continue;
            const std::string shown = line.substr(0, line.size() - remark.size());
            // Each remark starts with a space, so removing it can leave a bare colon at the end,
            // in which no ": " is found. The space added back for the comparison also keeps "track
            // 1" from matching "track 10".
            const std::size_t colon = shown.find(": ");
            // A track with no record shown is no more than its good line.
            if (colon == std::string::npos) return startsWith(good, shown + " ");
            if (!startsWith(good, shown.substr(0, colon + 2))) return false;
            const std::vector<std::string> some = recordsOf(shown.substr(colon + 2));
            const std::vector<std::string> all = recordsOf(good.substr(colon + 2));
            // Expanding ranges lets a shorter one match: "0 0 1-3 3 (...)" is the first three
            // records of "0 0 1-5 3 (...)". The size test must come first, as std::equal reads as
            // many elements of `all` as `some` has.
            return some.size() <= all.size() && std::equal(some.begin(), some.end(), all.begin());
        }
        return false;
    }
    return false;
}

}  // namespace

::testing::AssertionResult listsOnlyWhatWasRead(const std::string& listing,
                                                const std::vector<std::string>& goodLines) {
    // The listing is joined here, so goodLines must have been joined the same way, and must hold
    // at least two lines.
    const std::vector<std::string> got = joinedLines(listing);
    // The file line, under the summary, gives the size the file had at open,
    // whatever happens later. The summary may differ: a run that met a read
    // error writes nothing.
    const std::string& fileLine = goodLines[1];
    // Gives the index of the "images: " line, or the size of the list when there is none.
    auto imagesLine = [](const std::vector<std::string>& all) {
        std::size_t at = 0;
        while (at < all.size() && !startsWith(all[at], "images: ")) ++at;
        return at;
    };
    const std::size_t gotImages = imagesLine(got), goodImages = imagesLine(goodLines);
    // The order matters: got[1] and both image lines are read only once they are known to exist.
    // The number starts at character 8, after "images: ".
    if (got.size() < 2 || got[1] != fileLine || gotImages == got.size() ||
        goodImages == goodLines.size() ||
        std::stoi(got[gotImages].substr(8)) > std::stoi(goodLines[goodImages].substr(8))) {
        return ::testing::AssertionFailure() << "no file line or image count, or a higher one:\n"
                                             << listing;
    }
    // `at` only moves forward, and past each match, so good lines may be skipped but not reused or
    // reordered. Against good lines A, B, C the listing A, C passes, while C, A and A, A fail.
    std::size_t at = goodImages + 1;
    for (std::size_t i = gotImages + 1; i < got.size(); ++i, ++at) {
        while (at < goodLines.size() && !showsOnlyWhatWasRead(got[i], goodLines[at])) ++at;
        if (at == goodLines.size()) {
            return ::testing::AssertionFailure() << "not in the good listing: " << got[i] << "\n"
                                                 << listing;
        }
    }
    return ::testing::AssertionSuccess();
}

void expectQuorbelAgrees(const std::string& disk, const Json& cuts) {
    TempDir work;
    const RunResult cut = runProgram(quorbelPath(), {disk}, work.path());
    // A failed ASSERT leaves this function only; the caller's test goes on.
    ASSERT_EQ(cut.status, 0) << cut.err;
    // Row i of `cuts` is compared with toolRuns()[i], so both must list the runs in the same
    // order.
    for (std::size_t row = 0; row < 3; ++row) {
        const Json& report = cuts[row];
        const ToolRun& run = toolRuns()[row];
        SCOPED_TRACE(run.fileName);
        const Bytes file = readFile(work.file(run.fileName));
        // An empty result of readFile stands for a file that was not written.
        ASSERT_EQ(report["written"], !file.empty());
        if (file.empty()) continue;
        ASSERT_EQ(file.size(), static_cast<std::size_t>(run.length));
        // Sectors of these runs hold 1024 bytes, so 3 sectors read means that the first 3072 bytes
        // must be sector data.
        const std::size_t read = report["sectorsRead"].get<std::size_t>() * 1024;
        const Bytes sectors = sectorsData(run.sectors);
        EXPECT_TRUE(
            sameBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(read)),
                      Bytes(sectors.begin(), sectors.begin() + static_cast<std::ptrdiff_t>(read))));
        // The bytes after the run are zero, or the earlier file's bytes there.
        for (const Json& part : report["filler"]) {
            // Both ends are inclusive: from 3072 to 5119 is 2048 bytes, hence the + 1 here and in
            // the iterators below.
            const std::size_t from = part["from"], to = part["to"];
            Bytes expected(to - from + 1, 0);
            if (!part["source"].is_null()) {
                const Bytes source = readFile(work.file(part["source"].get<std::string>()));
                // Strictly greater, because byte `to` itself is copied from the source, at the
                // same offsets as in the checked file.
                ASSERT_GT(source.size(), to);
                expected.assign(source.begin() + static_cast<std::ptrdiff_t>(from),
                                source.begin() + static_cast<std::ptrdiff_t>(to + 1));
            }
            EXPECT_TRUE(sameBytes(Bytes(file.begin() + static_cast<std::ptrdiff_t>(from),
                                        file.begin() + static_cast<std::ptrdiff_t>(to + 1)),
                                  expected))
                << "filler " << part.dump();
        }
    }
}
