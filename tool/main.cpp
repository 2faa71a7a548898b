// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// quorbel: cuts the files OP, CB and ED out of the first image of a D88 file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CutBuffer.h"
#include "CutTable.h"
#include "d88/D88Reader.h"

namespace {

// The process's one reader; its destructor closes the D88 file at exit.
D88Reader reader;

// "The file cannot be opened" in Shift-JIS, written byte for byte.
constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
static_assert(sizeof kOpenFailureMessage - 1 == 30, "the open-failure message is 30 bytes");

enum class CutOutcome {
    kSkipped,  // the run delivered nothing; no file was touched
    kWritten,  // the file holds the row's bytes
    kFailed,   // the D88 file could not be read, or the output file could not
               // be created, written or closed; reported
};

const char* reason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// Reports a read of the D88 file at `d88Path` that failed since the reader's
// error was last cleared, and clears it. False when there was none.
bool reportReadError(const char* d88Path) {
    const int error = reader.getFileError();
    if (error == 0) return false;
    std::fprintf(stderr, "quorbel: cannot read %s: %s\n", d88Path, reason(error));
    reader.clearFileError();
    return true;
}

// Set once a progress line could not be written; the exit status is then 1.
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
    if (!standardOutputFailed) {
        std::fprintf(stderr, "quorbel: cannot write standard output: %s\n", reason(errno));
    }
    standardOutputFailed = true;
}

// Reads the row's run into the cut buffer and writes the row's bytes to its
// file, announcing the file first. A run that delivers nothing, or that met a
// read error, leaves any file of that name as it was: its bytes might not be
// the disk's.
CutOutcome cutFile(const CutEntry& entry, const char* d88Path) {
    // The reader's error is clear here: every earlier one was reported and cleared.
    const std::int32_t got = reader.readSectors(entry.trackIndex, entry.c, entry.h, entry.r,
                                                entry.n, cutBuffer, entry.skip + entry.size);
    if (reportReadError(d88Path)) return CutOutcome::kFailed;
    if (got == 0) return CutOutcome::kSkipped;

    announce(entry.fileName);

    errno = 0;
    std::FILE* out = std::fopen(entry.fileName, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "quorbel: cannot create %s: %s\n", entry.fileName, reason(errno));
        return CutOutcome::kFailed;
    }
    // One write of the whole file; a stream buffer would only copy it first.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::size_t size = static_cast<std::size_t>(entry.size);
    errno = 0;
    const bool written = std::fwrite(cutBuffer + entry.skip, 1, size, out) == size;
    int error = errno;
    // Some file systems (network shares, quotas) report a failed write only at close.
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        std::fprintf(stderr, "quorbel: cannot write %s: %s\n", entry.fileName, reason(error));
        return CutOutcome::kFailed;
    }
    return CutOutcome::kWritten;
}

int run(int argc, const char* d88Path) {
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
    int status = reportReadError(d88Path) ? 1 : 0;
    reader.setSectorRange(1, 5);

    for (const CutEntry& entry : kCutTable) {
        if (cutFile(entry, d88Path) == CutOutcome::kFailed) status = 1;
    }
    return standardOutputFailed ? 1 : status;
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
