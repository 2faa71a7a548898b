// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What the fuzz targets share: a check that stops the run where it fails,
// and the file that each input is written to, since the reader and the
// listing read files, not memory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// The file of this process's inputs: in memory where /dev/shm is writable.
inline const std::string& fuzzInputPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/quorbel-fuzz-" + std::to_string(getpid()) + ".d88";
    }();
    return path;
}

// Writes the input to fuzzInputPath(); false when it cannot, and the input
// is then skipped.
inline bool writeFuzzInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(fuzzInputPath().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
