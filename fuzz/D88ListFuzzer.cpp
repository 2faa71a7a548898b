// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Fuzz target of d88list's facts and views: any file is listed in each
// view, into memory, and the listing keeps its promises: it ends, it stays
// within its bound, the text is valid UTF-8 with no control character but
// the line feed and no line of the text or the map wider than 100 columns
// as the width table counts them, and a listing is the same when made again;
// the page's one pass for the text and the JSON gives each as it is alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "d88/D88Reader.h"
#include "d88list/Listing.h"
#include "d88list/Output.h"
#include "text/Columns.h"

namespace {

void append(void* context, const char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

std::string listed(D88Reader& reader, d88list::View view) {
    std::string out, err;
    FUZZ_CHECK(reader.open(fuzzInputPath().c_str()));
    d88list::Output output(append, &out);
    d88list::Output errors(append, &err);
    d88list::listFile(reader, fuzzInputPath().c_str(), view, output, errors);
    output.flush();
    errors.flush();
    reader.close();
    return out;
}

// The text and the JSON from one pass, as the page lists a file.
void listedTogether(D88Reader& reader, std::string& text, std::string& json) {
    std::string err;
    FUZZ_CHECK(reader.open(fuzzInputPath().c_str()));
    d88list::Output textOut(append, &text);
    d88list::Output jsonOut(append, &json);
    d88list::Output errors(append, &err);
    static d88list::KeptHashes kept;
    kept.clear();
    d88list::listTextAndJson(reader, fuzzInputPath().c_str(), textOut, jsonOut, errors, kept);
    textOut.flush();
    jsonOut.flush();
    errors.flush();
    reader.close();
}

// Valid UTF-8 with no control character but the line feed.
bool readable(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if ((lead < 0x20 && lead != '\n') || lead == 0x7F) return false;
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

// No line passes 100 columns.
bool narrow(const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        if (text::columnsOf(text.data() + start, end - start) > 100) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeFuzzInput(data, size)) return 0;

    static D88Reader reader;
    const std::string text = listed(reader, d88list::View::kText);
    FUZZ_CHECK(text.size() <= 5 * size + 256 * 1024);
    FUZZ_CHECK(readable(text));
    FUZZ_CHECK(narrow(text));
    FUZZ_CHECK(listed(reader, d88list::View::kText) == text);
    const std::string json = listed(reader, d88list::View::kJson);
    FUZZ_CHECK(json.size() <= 10 * size + 2048 * 1024);
    FUZZ_CHECK(!json.empty() && json.front() == '{' && json.back() == '\n');
    std::string togetherText, togetherJson;
    listedTogether(reader, togetherText, togetherJson);
    FUZZ_CHECK(togetherText == text);
    FUZZ_CHECK(togetherJson == json);
    const std::string map = listed(reader, d88list::View::kMap);
    FUZZ_CHECK(map.size() <= 5 * size + 256 * 1024);
    FUZZ_CHECK(readable(map));
    FUZZ_CHECK(narrow(map));
    return 0;
}
