/* SPDX-FileCopyrightText: 2026 the quorbel authors
 * SPDX-License-Identifier: MIT */
/* The floor for a cut: handed a D88 file, the offsets of the disk headers
 * that the enumeration must read (the end of a chain of fewer than 64 images
 * included, where nothing is left to read), and the file offsets of the 28
 * sectors that quorbel cuts (OP's 12, CB's 4, ED's 12), it opens the file,
 * reads those headers and 1024-byte sectors and writes the three files, and
 * does nothing else. No lookup, no checks beyond what keeps it honest.
 *
 * Usage: cut-floor FILE HEADER-OFFSET... -- SECTOR-OFFSET x 28 */
#define _XOPEN_SOURCE 700
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned char header[688];
static unsigned char buffer[12 * 1024];

static int cut(int in, char** offsets, int count, const char* name) {
    for (int i = 0; i < count; ++i) {
        if (pread(in, buffer + 1024 * i, 1024, (off_t)strtoll(offsets[i], NULL, 10)) != 1024)
            return 1;
    }
    const int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 1;
    const ssize_t size = 1024 * count;
    const int failed = write(out, buffer, (size_t)size) != size;
    return close(out) != 0 || failed;
}

int main(int argc, char** argv) {
    int sectors = 2;
    while (sectors < argc && strcmp(argv[sectors], "--") != 0) ++sectors;
    if (argc - ++sectors != 28) return 2;
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    for (int i = 2; i < sectors - 1; ++i) {
        if (pread(in, header, sizeof header, (off_t)strtoll(argv[i], NULL, 10)) < 0) return 1;
    }
    char** offsets = argv + sectors;
    return cut(in, offsets, 12, "OP") | cut(in, offsets + 12, 4, "CB") |
           cut(in, offsets + 16, 12, "ED");
}
