// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes a small sample D88 file: one standard two-sided disk of 40 cylinders
// with five 1024-byte sectors on every side, the layout quorbel cuts from.
#include <cstdio>

#include "D88ImageBuilder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-sample-d88 OUTPUT.d88\n", stderr);
        return 1;
    }
    if (!writeFile(argv[1], standardDisk().name("SAMPLE").build())) {
        std::fprintf(stderr, "make-sample-d88: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
