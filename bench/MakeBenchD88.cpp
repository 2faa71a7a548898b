// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Writes the D88 files of the whole-process benchmark into a directory, each
// with a .offsets file beside it, for the floor program: the offsets of the
// disk headers that the enumeration reads, a line "--", then the file
// offsets of the 28 sectors the tool cuts, in the order of its three runs.
// Then the disks on which every cut fails, for the listing's reads alone.
#include <cstdio>
#include <string>

#include "BenchDisks.h"

namespace {

bool writeBenchFile(const std::string& dir, const std::string& name, const Bytes& bytes) {
    if (!writeFile(dir + "/" + name + ".d88", bytes)) return false;
    std::string offsets;
    for (const long long at : diskHeaderOffsets(bytes)) offsets += std::to_string(at) + "\n";
    offsets += "--\n";
    for (const ToolRun& run : toolRuns()) {
        for (const Chs& s : run.sectors) {
            const long long at = sectorDataOffset(bytes, 2 * s.c + s.h, s.c, s.h, s.r);
            if (at < 0) return false;
            offsets += std::to_string(at) + "\n";
        }
    }
    return writeFile(dir + "/" + name + ".offsets", Bytes(offsets.begin(), offsets.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-bench-d88 DIRECTORY\n", stderr);
        return 1;
    }
    const std::string dir = argv[1];
    if (!writeBenchFile(dir, "standard", standardDiskFile()) ||
        !writeBenchFile(dir, "sixty-four", sixtyFourImageFile()) ||
        !writeBenchFile(dir, "slow-tracks", slowTrackDiskFile()) ||
        !writeFile(dir + "/no-cuttable-run.d88", noCuttableRunDiskFile()) ||
        !writeFile(dir + "/no-first-sector.d88", noFirstSectorDiskFile())) {
        std::fprintf(stderr, "make-bench-d88: cannot write the files in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
