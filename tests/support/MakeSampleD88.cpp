// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes a small sample D88 file: one standard two-sided disk of 40 cylinders
// with five 1024-byte sectors on every side, the layout quorbel cuts from.
#include <cstdio>
#include <cstring>

#include "D88ImageBuilder.h"

namespace {

constexpr const char* kUsage = "Usage: make-sample-d88 OUTPUT.d88\n";

}  // namespace

int main(int argc, char** argv) {
    // --help asks for the usage; any other word with a dash in front is an
    // option this program does not know, never the name of the file to write.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        const bool shown =
            std::fputs(kUsage, stdout) >= 0 &&
            std::fputs("Writes a sample D88 file that quorbel cuts OP, CB and ED from.\n",
                       stdout) >= 0 &&
            std::fflush(stdout) == 0;
        return shown ? 0 : 1;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (!writeFile(argv[1], standardDisk().name("SAMPLE").build())) {
        std::fprintf(stderr, "make-sample-d88: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
