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
    kSkipped,      // the run delivered nothing; no file was touched
    kWritten,      // the file holds the row's bytes
    kWriteFailed,  // the file could not be created, written or closed; reported
};

const char* reason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// Reads the row's run into the cut buffer and writes the row's bytes to its
// file, announcing the file first. A run that delivers nothing leaves any file
// of that name as it was.
CutOutcome cutFile(const CutEntry& entry) {
    const std::int32_t got = reader.readSectors(entry.trackIndex, entry.c, entry.h, entry.r,
                                                entry.n, cutBuffer, entry.skip + entry.size);
    if (got == 0) return CutOutcome::kSkipped;

    std::printf("cutting ... %s\n", entry.fileName);
    std::fflush(stdout);  // the line goes out before the file is created

    errno = 0;
    std::FILE* out = std::fopen(entry.fileName, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "quorbel: cannot create %s: %s\n", entry.fileName, reason(errno));
        return CutOutcome::kWriteFailed;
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
        return CutOutcome::kWriteFailed;
    }
    return CutOutcome::kWritten;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: quorbel [d88file]\n", stderr);
        return 1;
    }
    if (!reader.open(argv[1])) {
        std::fwrite(kOpenFailureMessage, 1, sizeof kOpenFailureMessage - 1, stderr);
        return 1;
    }
    // With no image selected every run delivers nothing, so the result needs no test.
    reader.selectImage(0);
    reader.setSectorRange(1, 5);

    int status = 0;
    for (const CutEntry& entry : kCutTable) {
        if (cutFile(entry) == CutOutcome::kWriteFailed) status = 1;
    }
    return status;
}
