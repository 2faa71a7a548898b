// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// quorbel: cuts the files OP, CB and ED out of the first image of a D88 file.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Cut.h"
#include "CutBuffer.h"
#include "CutTable.h"
#include "OutputFile.h"
#include "Streams.h"
#include "d88/D88Reader.h"

namespace {

// The process's one reader; its destructor closes the D88 file at exit.
D88Reader reader;

// "The file cannot be opened" in Shift-JIS, written byte for byte.
constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
static_assert(sizeof kOpenFailureMessage - 1 == 30, "the open-failure message is 30 bytes");

// Set once a failure has been reported: the exit status is then 1.
bool failed = false;

// The reader's words for its own reasons (a file that shrank), strerror's
// for the system's.
const char* reason(int error) {
    if (error == OutputFile::kNotARegularFile) return "not a regular file";
    return D88Reader::errorText(error);
}

// Writes one message, formatted as printf does, to standard error, and makes
// the exit status 1. A path in it is UTF-8: a Windows console gets it as
// wide text, so that a Japanese name shows whatever the console's code page.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void report(const char* format, ...) {
    static char message[kMaxMessage];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    failed = true;
    if (length < 0) return;
    const std::size_t size = static_cast<std::size_t>(length);
    putError(message, size < sizeof message ? size : sizeof message - 1);
}

// Set once a progress line could not be written; only the first is reported.
bool standardOutputFailed = false;

// Writes the progress line for `fileName` and flushes it, so that it goes
// out before the file is created. The first line that cannot be written is
// reported; the cut goes on.
void announce(const char* fileName) {
    errno = 0;
    // Some C libraries (Windows') report a failed write only through ferror.
    if (std::printf("cutting ... %s\n", fileName) >= 0 && std::fflush(stdout) == 0 &&
        !std::ferror(stdout)) {
        return;
    }
    int error = errno;
    // Windows' C library says EINVAL where the pipe's reader has gone.
    if (isBrokenPipe(error, lastSystemError())) error = EPIPE;
    if (!standardOutputFailed) report("quorbel: cannot write standard output: %s\n", reason(error));
    standardOutputFailed = true;
    failed = true;
}

// The refusal of an output that is the D88 file: the disk would be lost.
void refuseTheD88File(const CutEntry& entry) {
    report("quorbel: cannot write %s: it is the D88 file being read\n", shownPath(entry.fileName));
}

// Opens the row's file, and replaces its bytes by the row's bytes of the cut
// buffer once the file opened is known not to be the D88 file: its name was
// checked before the progress line, but it may have been made a link to the
// D88 file since.
void writeFile(const CutEntry& entry) {
    OutputFile out;
    const int opened = out.open(entry.fileName, reader);
    if (opened == OutputFile::kReaderFile) {
        refuseTheD88File(entry);
        return;
    }
    if (opened != 0) {
        report("quorbel: cannot create %s: %s\n", shownPath(entry.fileName), reason(opened));
        return;
    }
    int error = out.replaceWith(cutBuffer + entry.skip, static_cast<std::size_t>(entry.size));
    // Some file systems (network shares, quotas) report a failed write only at close.
    const int closed = out.close();
    if (error == 0) error = closed;
    if (error != 0)
        report("quorbel: cannot write %s: %s\n", shownPath(entry.fileName), reason(error));
}

// Does with one row what runCut decided. A run that delivered nothing, or
// met a read error, leaves any file of that name as it was: its bytes might
// not be the disk's. A name that is the D88 file itself is never written:
// the disk would be lost.
void cutFile(const CutEntry& entry, const char* d88Path) {
    const CutResult cut = runCut(reader, entry);
    switch (cut.action) {
        case CutAction::kSkip:
            return;
        case CutAction::kReadError:
            report("quorbel: cannot read %s: %s\n", shownPath(d88Path), reason(cut.readError));
            return;
        case CutAction::kInputFile:
            refuseTheD88File(entry);
            return;
        case CutAction::kWrite:
            announce(entry.fileName);
            writeFile(entry);
            return;
    }
}

int run(int argc, const char* d88Path) {
    ignoreBrokenPipe();
    if (argc != 2) {
        std::fputs("Usage: quorbel [d88file]\n", stderr);
        return 1;
    }
    if (!reader.open(d88Path)) {
        std::fwrite(kOpenFailureMessage, 1, sizeof kOpenFailureMessage - 1, stderr);
        return 1;
    }
    // With no image selected every run delivers nothing, so the result needs
    // no test. A read that failed in the enumeration or here is reported; the
    // cuts from image 0 still run.
    reader.selectImage(0);
    if (const int error = reader.getFileError()) {
        report("quorbel: cannot read %s: %s\n", shownPath(d88Path), reason(error));
        reader.clearFileError();
    }
    reader.setSectorRange(kFirstSector, kLastSector);
    for (const CutEntry& entry : kCutTable) cutFile(entry, d88Path);
    return failed ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
#include "d88/WindowsPath.h"

// Windows: the path comes from the UTF-16 command line, so that any file name
// opens, whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
    static char path[d88::kMaxUtf8Path];
    if (argc == 2) d88::utf8FromWide(argv[1], path, d88::kMaxUtf8Path);
    return run(argc, path);
}
#else
int main(int argc, char** argv) {
    return run(argc, argc == 2 ? argv[1] : nullptr);
}
#endif
