// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// d88split: writes each disk image of a D88 file as a D88 file of its own,
// so that quorbel, which cuts a file's first image, cuts any of them.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Messages.h"
#include "PartNames.h"
#include "Split.h"
#include "d88/D88Reader.h"
#include "text/Names.h"
#include "tool/OutputFile.h"
#include "tool/Streams.h"

namespace {

using namespace d88split;

// The process's one reader; its destructor closes the D88 file at exit.
D88Reader reader;
PartNames names;
Image images[d88::kMaxImages];

// Set once a failure has been reported: the exit status is then 1.
bool failed = false;
// Set once a line could not be written to standard output: only the first
// failure is reported.
bool outputFailed = false;

// The text of a reason the reader gives (a file that shrank), or the system's (errno).
const char* readReason(int error) {
    return D88Reader::errorText(error);
}

// The text of a reason an output file gives, or the system's (errno).
const char* writeReason(int error) {
    if (error == OutputFile::kNotARegularFile) return words::kNotARegularFile;
    return error != 0 ? std::strerror(error) : words::kUnknownError;
}

// A path as the tools show one (text::showPath: controls and direction
// marks escaped), in one of two places, for a line with two paths in it.
const char* shown(const char* path, int place) {
    static char places[2][text::kMaxShownPerByte * kMaxPartPath + 1];
    text::showPath(path, places[place], sizeof places[place]);
    return places[place];
}

// Room for a line with two shown paths of a part in it, and the words.
char text[2 * text::kMaxShownPerByte * kMaxPartPath + 1024];

// Formats a message into `text`: its length, within the room there.
std::size_t format(const char* form, std::va_list arguments) {
    const int length = std::vsnprintf(text, sizeof text, form, arguments);
    if (length < 0) return 0;
    const std::size_t size = static_cast<std::size_t>(length);
    return size < sizeof text ? size : sizeof text - 1;
}

#if defined(__GNUC__)
#define D88SPLIT_PRINTF __attribute__((format(printf, 1, 2)))
#else
#define D88SPLIT_PRINTF
#endif

// A failure, on standard error: the exit status becomes 1.
D88SPLIT_PRINTF void report(const char* form, ...) {
    std::va_list arguments;
    va_start(arguments, form);
    const std::size_t length = format(form, arguments);
    va_end(arguments);
    failed = true;
    putError(text, length);
}

// A warning, on standard error: the part is written all the same.
D88SPLIT_PRINTF void warn(const char* form, ...) {
    std::va_list arguments;
    va_start(arguments, form);
    const std::size_t length = format(form, arguments);
    va_end(arguments);
    putError(text, length);
}

// A line on standard output. The first that cannot be written is
// reported; the parts are still written.
D88SPLIT_PRINTF void say(const char* form, ...) {
    std::va_list arguments;
    va_start(arguments, form);
    const std::size_t length = format(form, arguments);
    va_end(arguments);
    int error = putOutput(text, length);
    if (error == 0) return;
    // Windows' C library says EINVAL where the pipe's reader has gone.
    if (isBrokenPipe(error, lastSystemError())) error = EPIPE;
    if (!outputFailed) report(words::kCannotWriteOutput, writeReason(error));
    outputFailed = true;
    failed = true;
}

// A 64-bit count or offset, for %lld.
long long lld(std::int64_t value) {
    return static_cast<long long>(value);
}

// Writes `image` as its part. A name that exists is refused unless `force`;
// the D88 file itself is never written, by whatever name it is reached. A
// part whose copy failed is taken back: no part of an image is left behind
// looking whole.
void writePart(const Image& image, bool force, const char* input) {
    const char* part = names.part(image.index);
    OutputFile out;
    const int opened =
        out.open(part, reader, force ? OutputFile::Existing::kOpen : OutputFile::Existing::kRefuse);
    if (opened == EEXIST && !force) {
        // Nothing was opened: the name only tells which words fit.
        report(reader.isOpenFile(part) ? words::kIsTheD88File : words::kExists, shown(part, 0));
        return;
    }
    if (opened == OutputFile::kReaderFile) {
        report(words::kIsTheD88File, shown(part, 0));
        return;
    }
    if (opened != 0) {
        report(words::kCannotCreate, shown(part, 0), writeReason(opened));
        return;
    }
    const Copy copy = copyImage(reader, image, out);
    if (copy.readError != 0 || copy.writeError != 0) {
        if (copy.readError != 0) {
            report(words::kCannotReadPart, shown(input, 0), readReason(copy.readError),
                   shown(part, 1));
        } else {
            report(words::kCannotWrite, shown(part, 0), writeReason(copy.writeError));
        }
        if (const int error = out.discard(part)) {
            report(words::kCannotRemove, shown(part, 0), writeReason(error));
        }
        return;
    }
    say(words::kWritten, image.index, lld(image.offset), shown(part, 0), lld(copy.bytes),
        shown(part, 0));
    if (copy.bytes < image.extent) {
        warn(words::kCutShort, image.index, shown(part, 0), lld(copy.bytes), lld(image.extent));
    }
}

// The runs of image 0 that its part cuts otherwise than the whole file.
void warnOfRunsPastEnd(const RunCheck& check, const char* input) {
    for (int k = 0; k < check.count; ++k) {
        const RunPastEnd& run = check.runs[k];
        const D88Reader::SectorRecord& at = run.record;
        warn(words::kRunPastEnd, run.entry->fileName, at.c, at.h, at.r, at.n, run.trackIndex,
             lld(at.offset), shown(names.part(0), 0), run.entry->fileName, shown(input, 1));
    }
}

// After the words of a usage error: the usage, and exit status 1.
int usageError() {
    putError(words::kUsage, sizeof words::kUsage - 1);
    return 1;
}

int run(int argc, const char* const* argv) {
    ignoreBrokenPipe();
    bool force = false, optionsEnd = false;
    const char* path = nullptr;
    const char* directory = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnd && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && std::strcmp(argument, "--help") == 0 && argc == 2) {
            say("%s", words::kHelp);
            return failed ? 1 : 0;
        } else if (!optionsEnd && std::strcmp(argument, "--version") == 0 && argc == 2) {
            say(words::kVersion, QUORBEL_VERSION);
            return failed ? 1 : 0;
        } else if (!optionsEnd && std::strcmp(argument, "--force") == 0 && !force) {
            force = true;
        } else if (!optionsEnd && argument[0] == '-' && argument[1] != '\0') {
            // An unknown option, one given twice, or --help and --version among others.
            report(words::kUnknownOption, argument);
            return usageError();
        } else if (path == nullptr) {
            path = argument;
        } else if (directory == nullptr) {
            directory = argument;
        } else {
            report("%s", words::kTooManyArguments);
            return usageError();
        }
    }
    if (path == nullptr) {
        report("%s", words::kMissingFile);
        return usageError();
    }

    if (!reader.open(path)) {
        report(words::kCannotOpen, shown(path, 0), readReason(reader.getFileError()));
        return 1;
    }
    // A read that failed while the images were counted ends the chain
    // there: what follows is not known to be after the last image.
    const bool chainWhole = reader.getFileError() == 0;
    if (!chainWhole) {
        report(words::kCannotRead, shown(path, 0), readReason(reader.getFileError()));
        reader.clearFileError();
    }
    const std::int32_t count = reader.getImageCount();
    if (count == 0) {
        say(words::kNoImage, lld(reader.getFileSize()));
        return failed ? 1 : 0;
    }
    if (directory != nullptr) {
        if (const int error = OutputFile::makeDirectory(directory)) {
            report(words::kCannotMakeDirectory, shown(directory, 0), writeReason(error));
            return 1;
        }
    }
    if (!names.begin(path, directory)) {
        report(words::kNameTooLong, shown(directory != nullptr ? directory : ".", 0),
               std::strerror(ENAMETOOLONG));
        return 1;
    }

    // quorbel's runs on the whole file, told after image 0's part.
    const RunCheck check = checkRunsOfImage0(reader);
    if (check.readError != 0)
        report(words::kCannotRead, shown(path, 0), readReason(check.readError));
    for (std::int32_t k = 0; k < count; ++k) images[k] = examineImage(reader, k);

    for (std::int32_t k = 0; k < count; ++k) {
        const Image& image = images[k];
        switch (image.kind) {
            case ImageKind::kPart:
                writePart(image, force, path);
                break;
            case ImageKind::kRepeat: {
                // The images that repeat one earlier image in a row are one line.
                std::int32_t last = k;
                while (last + 1 < count && images[last + 1].kind == ImageKind::kRepeat &&
                       images[last + 1].sameAs == image.sameAs) {
                    ++last;
                }
                if (last == k) {
                    say(words::kRepeat, k, lld(image.offset), image.sameAs);
                } else {
                    say(words::kRepeats, k, last, lld(image.offset), image.sameAs);
                }
                k = last;
                break;
            }
            case ImageKind::kZeroHeader:
                say(words::kZeroHeader, k, lld(image.offset));
                break;
            case ImageKind::kHeaderGone:
                report(words::kHeaderGone, k, lld(image.offset));
                break;
            case ImageKind::kReadError:
                report(words::kCannotReadPart, shown(path, 0), readReason(image.readError),
                       shown(names.part(k), 1));
                break;
        }
        if (k == 0) warnOfRunsPastEnd(check, path);
    }

    const std::int64_t size = reader.getFileSize();
    const std::int64_t end = afterLastImage(images, count, chainWhole, size);
    if (end >= 0) say(words::kTail, lld(end), lld(size - 1), lld(size - end));
    return failed ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
#include "d88/WindowsPath.h"

// Windows: the arguments come from the UTF-16 command line, so that any file
// name opens; the reader and the output files take them in UTF-8.
int wmain(int argc, wchar_t** argv) {
    static char utf8[5][d88::kMaxUtf8Path];
    const char* arguments[6] = {"d88split", utf8[0], utf8[1], utf8[2], utf8[3], utf8[4]};
    // More arguments than any correct call has are a usage error either way.
    const int count = argc < 6 ? argc : 6;
    for (int i = 1; i < count; ++i) d88::utf8FromWide(argv[i], utf8[i - 1], d88::kMaxUtf8Path);
    return run(count, arguments);
}
#else
int main(int argc, char** argv) {
    return run(argc, argv);
}
#endif
