// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88list: shows what a D88 file holds (its images, the sector records of
// every track) and what quorbel cuts from it, and why a cut comes out
// missing or short. As text for people, or as JSON for scripts.
#include <cstdio>
#include <cstring>

#include "Listing.h"
#include "d88/D88Reader.h"

namespace {

D88Reader reader;

constexpr char kUsage[] = "Usage: d88list [--json] d88file\n";
constexpr char kHelp[] =
    "Usage: d88list [--json] d88file\n"
    "       d88list --help | --version\n"
    "Lists the disk images of a D88 file, the sector records of each track, and\n"
    "what quorbel cuts from the file, with the reason when a cut is missing or short.\n"
    "  --json     one JSON document on standard output instead of the text listing\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

int run(int argc, const char* const* argv) {
    using d88list::Form;
    d88list::Output out(stdout);
    d88list::Output err(stderr);
    Form form = Form::kText;
    const char* path = nullptr;
    bool usageError = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnd && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && std::strcmp(argument, "--help") == 0 && argc == 2) {
            out.put(kHelp);
            out.flush();
            return out.error() == 0 ? 0 : 1;
        } else if (!optionsEnd && std::strcmp(argument, "--version") == 0 && argc == 2) {
            out.put("d88list " QUORBEL_VERSION "\n");
            out.flush();
            return out.error() == 0 ? 0 : 1;
        } else if (!optionsEnd && std::strcmp(argument, "--json") == 0 && form == Form::kText) {
            form = Form::kJson;
        } else if (!optionsEnd && argument[0] == '-' && argument[1] != '\0') {
            usageError = true;  // an unknown option, or one given twice
        } else if (path == nullptr) {
            path = argument;
        } else {
            usageError = true;
        }
    }
    if (usageError || path == nullptr) {
        err.put(kUsage);
        err.flush();
        return 1;
    }
    if (!reader.open(path)) {
        d88list::putFileError(err, "open", path, reader.getFileError(), Form::kText);
        err.flush();
        return 1;
    }
    const bool read = d88list::listFile(reader, path, form, out, err);
    out.flush();
    int status = read ? 0 : 1;
    if (out.error() != 0) {
        err.put("d88list: cannot write the listing: ");
        err.put(d88list::reasonText(out.error()));
        err.put('\n');
        status = 1;
    }
    err.flush();
    return status;
}

}  // namespace

#ifdef _WIN32
#include "d88/WindowsPath.h"

// Windows: the arguments come from the UTF-16 command line, so that any file
// name opens; the reader takes them in UTF-8.
int wmain(int argc, wchar_t** argv) {
    static char utf8[4][d88::kMaxUtf8Path];
    const char* arguments[5] = {"d88list", utf8[0], utf8[1], utf8[2], utf8[3]};
    // More arguments than any correct call has are a usage error either way.
    const int count = argc < 5 ? argc : 5;
    for (int i = 1; i < count; ++i) d88::utf8FromWide(argv[i], utf8[i - 1], d88::kMaxUtf8Path);
    return run(count, arguments);
}
#else
int main(int argc, char** argv) {
    return run(argc, argv);
}
#endif
