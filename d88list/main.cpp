// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88list: shows what quorbel cuts from a D88 file, and why a cut comes out
// missing or short, then what the file holds (its images, the sector records
// of every track). As text for people, as JSON for scripts, or as a map.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Listing.h"
#include "Messages.h"
#include "Phrases.h"
#include "Summary.h"
#include "catalog/CatalogSet.h"
#include "d88/D88Reader.h"
#include "text/Names.h"
#include "tool/Streams.h"

namespace {

D88Reader reader;
// The catalogues of --dat: the one place where d88list allocates, beside
// the store of --summary.
catalog::CatalogSet catalogues;
d88list::SummaryStore store;

constexpr char kUsage[] =
    "Usage: d88list [--json | --map] [--lang en|ja] [--dat catalogue]... [--image N] d88file\n"
    "       d88list --summary [--json] [--lang en|ja] [--dat catalogue]... path...\n"
    "Try 'd88list --help'.\n";
constexpr char kHelp[] =
    "Usage: d88list [--json | --map] [--lang en|ja] [--dat catalogue]... [--image N] d88file\n"
    "       d88list --summary [--json] [--lang en|ja] [--dat catalogue]... path...\n"
    "       d88list --help | --version\n"
    "Lists what quorbel cuts from a D88 file, with the reason when a cut is missing\n"
    "or short, then the disk images of the file and the sector records of each track.\n"
    "  --json     one JSON document on standard output instead of the text listing\n"
    "  --map      a map of each image: one row per track, one cell per record\n"
    "  --image N  list image N as the file of its own that d88split writes, with the\n"
    "             cuts of quorbel NAME.N.EXT\n"
    "  --lang L   the language of the words for people, en or ja; without it the text\n"
    "             follows the locale (LC_ALL, LC_MESSAGES, LANG) and the JSON is English\n"
    "  --dat F    match each image, and a file of several images as a whole, against\n"
    "             the catalogue F (software list, XML datafile or clrmamepro text);\n"
    "             may be given more than once\n"
    "  --summary  a line for each image of each file named, and of each .d88, .d77,\n"
    "             .d68 and .88d file in the folders named and below them: path, image,\n"
    "             name, the verdicts of quorbel NAME.N.EXT, CRC32, SHA-1, catalogue;\n"
    "             then the counts and the images of the same data; --json: JSON Lines\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// "d88list: WHAT", then the usage: exit status 1.
int usageError(d88list::Output& err, const char* what, const char* option = nullptr) {
    err.put("d88list: ");
    err.put(what);
    if (option != nullptr) {
        err.put(" '");
        text::putPath(err.textSink(), option, text::Escapes::kText);
        err.put('\'');
    }
    err.put('\n');
    err.put(kUsage);
    err.flush();
    return 1;
}

// Flushes `out`, which holds `what` ("the listing", "the help"), and gives
// `status`, or 1 when a write of it failed, with "d88list: cannot write
// WHAT: REASON"; a reader that has gone away wants no more: no message.
int finishOutput(d88list::Output& out, d88list::Output& err, const char* what, int status) {
    out.flush();
    if (out.error() == 0) return status;
    if (!isBrokenPipe(out.error(), out.systemError())) {
        err.put("d88list: cannot write ");
        err.put(what);
        err.put(": ");
        err.put(d88list::reasonText(out.error()));
        err.put('\n');
        err.flush();
    }
    return 1;
}

// Loads the catalogue at `path`; when it cannot, says why ("d88list:
// catalogue FILE:LINE:COLUMN: REASON") and the listing goes on without it.
bool loadCatalogue(d88list::Output& err, const char* path) {
    catalog::CatalogError error;
    if (catalogues.load(path, error)) return true;
    d88list::putCatalogueError(err, error);
    return false;
}

// A map in colour only for a terminal, and not when NO_COLOR asks for none.
bool colourWanted() {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && noColour[0] != '\0') return false;
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

// True when standard error is a terminal, which a long summary shows its
// progress on.
bool errorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// d88list --summary: the paths of the command line, which has been checked,
// into the store, folders searched; then their lines.
int summarize(int argc, const char* const* argv, bool json, const catalog::CatalogSet* loaded,
              d88list::Output& out, d88list::Output& err, bool allLoaded) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnd && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd &&
                   (std::strcmp(argument, "--lang") == 0 || std::strcmp(argument, "--dat") == 0)) {
            ++i;  // and its value
        } else if (!optionsEnd && argument[0] == '-' && argument[1] != '\0') {
            continue;
        } else if (!store.add(argument)) {
            break;  // full: the summary says so at its end
        }
    }
    const d88list::SummaryOptions options{json, loaded, errorIsTerminal()};
    const int status = d88list::listSummary(reader, store, options, out, err);
    return finishOutput(out, err, "the listing", status == 0 && allLoaded ? 0 : 1);
}

// An image number of --image: decimal digits, 0 to 63.
bool imageNumber(const char* text, std::int32_t& number) {
    number = 0;
    if (text[0] == '\0') return false;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return false;
        number = number * 10 + (*at - '0');
        if (number >= d88::kMaxImages) return false;
    }
    return true;
}

int run(int argc, const char* const* argv) {
    using d88list::View;
    ignoreBrokenPipe();
    d88list::Output out(stdout);
    d88list::Output err(stderr);
    bool json = false, map = false;
    bool languageGiven = false;
    d88list::Language chosen = d88list::Language::kEnglish;
    const char* path = nullptr;
    bool summary = false, morePaths = false;
    std::int32_t ownImage = -1;
    // The --dat arguments, loaded once the command line is known to be right.
    constexpr int kMaxCatalogues = 8;
    const char* datPaths[kMaxCatalogues];
    int datCount = 0;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnd && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && std::strcmp(argument, "--help") == 0 && argc == 2) {
            out.put(kHelp);
            return finishOutput(out, err, "the help", 0);
        } else if (!optionsEnd && std::strcmp(argument, "--version") == 0 && argc == 2) {
            out.put("d88list " QUORBEL_VERSION "\n");
            return finishOutput(out, err, "the version", 0);
        } else if (!optionsEnd && std::strcmp(argument, "--json") == 0 && !json) {
            json = true;
        } else if (!optionsEnd && std::strcmp(argument, "--map") == 0 && !map) {
            map = true;
        } else if (!optionsEnd && std::strcmp(argument, "--lang") == 0 && !languageGiven) {
            if (i + 1 >= argc) return usageError(err, "--lang needs en or ja");
            const char* name = argv[++i];
            if (std::strcmp(name, "en") == 0) {
                chosen = d88list::Language::kEnglish;
            } else if (std::strcmp(name, "ja") == 0) {
                chosen = d88list::Language::kJapanese;
            } else {
                return usageError(err, "unknown language", name);
            }
            languageGiven = true;
        } else if (!optionsEnd && std::strcmp(argument, "--image") == 0 && ownImage < 0) {
            if (i + 1 >= argc) return usageError(err, "--image needs an image number");
            const char* number = argv[++i];
            if (!imageNumber(number, ownImage)) {
                return usageError(err, "not an image number", number);
            }
        } else if (!optionsEnd && std::strcmp(argument, "--dat") == 0) {
            if (i + 1 >= argc) return usageError(err, "--dat needs a catalogue file");
            if (datCount == kMaxCatalogues) return usageError(err, "too many catalogues");
            datPaths[datCount++] = argv[++i];
        } else if (!optionsEnd && std::strcmp(argument, "--summary") == 0 && !summary) {
            summary = true;
        } else if (!optionsEnd && argument[0] == '-' && argument[1] != '\0') {
            // An unknown option, one given twice, or --help and --version among others.
            return usageError(err, "unknown option", argument);
        } else if (path == nullptr) {
            path = argument;
        } else {
            morePaths = true;
        }
    }
    if (summary) {
        if (map || ownImage >= 0)
            return usageError(err, "--summary takes neither --map nor --image");
        if (path == nullptr) return usageError(err, "missing file name");
    } else if (morePaths) {
        return usageError(err, "more than one file");
    }
    if (json && map) return usageError(err, "--json and --map cannot be given together");
    if (path == nullptr) return usageError(err, "missing file name");
    // The JSON's text fields follow --lang alone: a script's output never
    // changes with the locale it runs in.
    d88list::setLanguage(languageGiven ? chosen
                         : json        ? d88list::Language::kEnglish
                                       : d88list::languageOfEnvironment());
    bool allLoaded = true;
    for (int k = 0; k < datCount; ++k) allLoaded = loadCatalogue(err, datPaths[k]) && allLoaded;
    err.flush();
    if (summary) {
        return summarize(argc, argv, json, datCount > 0 ? &catalogues : nullptr, out, err,
                         allLoaded);
    }
    if (!reader.open(path)) {
        d88list::putFileError(err, "open", path, reader.getFileError(), text::Escapes::kText);
        err.flush();
        return 1;
    }
    if (ownImage >= 0 && !reader.narrowToImage(ownImage)) {
        if (reader.getFileError() != 0) {
            d88list::putFileError(err, "read", path, reader.getFileError(), text::Escapes::kText);
        } else {
            err.put("d88list: ");
            text::putPath(err.textSink(), path, text::Escapes::kText);
            err.put(": no image ");
            err.putNumber(ownImage);
            err.put(": the file holds ");
            err.putNumber(reader.getImageCount());
            err.put('\n');
        }
        err.flush();
        return 1;
    }
    const View view = json ? View::kJson : map ? View::kMap : View::kText;
    const bool read = d88list::listFile(reader, path, view, out, err, map && colourWanted(),
                                        datCount > 0 ? &catalogues : nullptr, ownImage);
    // The listing goes out whole before the message of a read error.
    out.flush();
    err.flush();
    return finishOutput(out, err, "the listing", read && allLoaded ? 0 : 1);
}

}  // namespace

#ifdef _WIN32
#include "d88/WindowsPath.h"

// Windows: the arguments come from the UTF-16 command line, so that any file
// name opens; the reader takes them in UTF-8.
int wmain(int argc, wchar_t** argv) {
    // Room for the options and a few catalogues: more arguments than that
    // are a usage error either way.
    constexpr int kMaxArguments = 24;
    static char utf8[kMaxArguments][d88::kMaxUtf8Path];
    const char* arguments[kMaxArguments + 1] = {"d88list"};
    const int count = argc < kMaxArguments + 1 ? argc : kMaxArguments + 1;
    for (int i = 1; i < count; ++i) {
        d88::utf8FromWide(argv[i], utf8[i - 1], d88::kMaxUtf8Path);
        arguments[i] = utf8[i - 1];
    }
    return run(count, arguments);
}
#else
int main(int argc, char** argv) {
    return run(argc, argv);
}
#endif
