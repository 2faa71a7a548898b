// d88list: shows what a D88 file holds: its images, with their names and
// media types, and the sector IDs of every track, in stored order.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88/D88Reader.h"

namespace {

D88Reader reader;

// Room for the IDs of 1024 sectors, far more than any real track holds; a
// hostile track whose counts never end its listing fills it and is cut there.
constexpr std::int32_t kMaxListedSectors = 1024;
std::uint8_t ids[kMaxListedSectors * kSectorIdSize];

// Writes `text` as stored, but control bytes as \xNN, so that a disk name or a
// path cannot drive the terminal.
void putEscaped(const char* text, std::FILE* out) {
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7F) {
            std::fprintf(out, "\\x%02X", byte);
        } else {
            std::fputc(byte, out);
        }
    }
}

// The reason of the first write to standard output that failed, taken when
// it failed: errno may have changed by the end of the listing.
int outputError = 0;

// Takes note of a failed write to standard output; called after each line.
void checkOutput() {
    if (outputError == 0 && std::ferror(stdout)) outputError = errno != 0 ? errno : EIO;
}

void listTracks() {
    for (std::int32_t track = 0; track < kTrackCount; ++track) {
        const std::int32_t bytes = reader.listSectorIds(track, ids, sizeof ids);
        if (bytes == 0) continue;
        std::printf("  track %d:", static_cast<int>(track));
        for (std::int32_t at = 0; at < bytes; at += kSectorIdSize) {
            std::printf("%s %u %u %u %u", at == 0 ? "" : ",", ids[at], ids[at + 1], ids[at + 2],
                        ids[at + 3]);
        }
        std::fputs(bytes == static_cast<std::int32_t>(sizeof ids) ? ", ...\n" : "\n", stdout);
        checkOutput();
    }
}

const char* reason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// "d88list: cannot WHAT PATH: REASON" on standard error, the path escaped.
void reportFileError(const char* what, const char* path, int error) {
    std::fprintf(stderr, "d88list: cannot %s ", what);
    putEscaped(path, stderr);
    std::fprintf(stderr, ": %s\n", reason(error));
}

int run(int argc, const char* path) {
    if (argc == 2 && std::strcmp(path, "--version") == 0) {
        std::puts("d88list " QUORBEL_VERSION);
        return 0;
    }
    if (argc != 2) {
        std::fputs("Usage: d88list [d88file]\n", stderr);
        return 1;
    }
    if (!reader.open(path)) {
        reportFileError("open", path, reader.getFileError());
        return 1;
    }
    // Everything that can be read is listed; a read that failed on the way
    // (the enumeration's included) is reported once the listing is out.
    const std::int32_t imageCount = reader.getImageCount();
    std::printf("images: %d\n", static_cast<int>(imageCount));
    for (std::int32_t image = 0; image < imageCount; ++image) {
        std::printf("image %d: ", static_cast<int>(image));
        // The file may have changed since it was opened, or fail to deliver.
        if (!reader.selectImage(image)) {
            std::fputs("header no longer readable\n", stdout);
            checkOutput();
            continue;
        }
        std::fputs("name \"", stdout);
        putEscaped(reader.getDiskName(), stdout);
        std::printf("\", media type 0x%02X\n", static_cast<unsigned>(reader.getMediaType()));
        checkOutput();
        listTracks();
    }
    int status = 0;
    errno = 0;
    std::fflush(stdout);  // a failure sets the stream's error indicator
    checkOutput();
    if (outputError != 0) {
        std::fprintf(stderr, "d88list: cannot write the listing: %s\n", reason(outputError));
        status = 1;
    }
    if (reader.getFileError() != 0) {
        reportFileError("read", path, reader.getFileError());
        status = 1;
    }
    return status;
}

}  // namespace

#ifdef _WIN32
#include "d88/SystemFile.h"

// Windows: the path comes from the UTF-16 command line, so that any file name
// opens, and is shown in UTF-8, whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
    static char path[kMaxUtf8Path];
    if (argc == 2) utf8FromWide(argv[1], path, kMaxUtf8Path);
    return run(argc, path);
}
#else
int main(int argc, char** argv) {
    return run(argc, argc == 2 ? argv[1] : nullptr);
}
#endif
