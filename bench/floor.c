/* The floor for a cut: handed a D88 file and the file offsets of the 28
 * sectors that quorbel cuts (OP's 12, CB's 4, ED's 12), it opens the file,
 * reads those 1024-byte sectors and writes the three files, and does nothing
 * else. No lookup, no checks beyond what keeps it honest. */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
    if (argc != 30) return 2;
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    return cut(in, argv + 2, 12, "OP") | cut(in, argv + 14, 4, "CB") | cut(in, argv + 18, 12, "ED");
}
