// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The D88 files that the benchmarks read, built by the test image builder and
// written to a scratch directory that lives as long as the process.
#pragma once

#include <string>
#include <vector>

#include "D88ImageBuilder.h"

// The standard 2D disk the tool expects: 40 cylinders, two sides, five
// 1024-byte sectors R 1 to 5 on each side.
Bytes standardDiskFile();

// A 2HD image of about 1.2 MB: 77 cylinders, two sides, eight 1024-byte sectors.
Bytes largeImage();

// 64 images: the standard disk, then 63 large images (about 80 MB).
Bytes sixtyFourImageFile();

// The standard disk's sectors at the end of 255-sector tracks: each side holds
// 250 other 1024-byte sectors (R 6 to 255) in front of R 1 to 5.
Bytes slowTrackDiskFile();

// A disk on which every cut fails: 80 cylinders of two sides, each side 18
// sectors R 1 to 18 of 512 bytes (size code 2), so no run finds its first sector.
Bytes noCuttableRunDiskFile();

// The standard disk with R 1 gone from every side: each run stops at its
// first sector.
Bytes noFirstSectorDiskFile();

// One track (index 0) of `sectors` sectors R 1 up, of size code `n`.
Bytes singleTrackFile(int sectors, int n);

// Writes `bytes` to a file in the process's scratch directory and returns its path.
std::string scratchFile(const std::string& name, const Bytes& bytes);

// The offsets at which the enumeration of `file` reads a disk header: every
// image's, and where fewer than 64 images are found, the end of the chain.
std::vector<long long> diskHeaderOffsets(const Bytes& file);

// The file offset of the data of sector (c, h, r) in track `trackIndex` of the
// first image of `file`, found by walking the records; -1 if absent.
long long sectorDataOffset(const Bytes& file, int trackIndex, int c, int h, int r);
