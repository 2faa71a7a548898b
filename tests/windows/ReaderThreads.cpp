// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The Windows file backend under threads: two readers in two threads, each
// opening its own file again and again, must each always see its own file;
// nothing of one open may be shared with another. Also the refusals that
// need a Windows build to show: a path too long for any conversion.
// Built with mingw-w64 and run under wine by CI; it exits 0 when all holds.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88/D88Reader.h"

namespace {

constexpr int kOpens = 20000;

struct Worker {
    const char* path;
    const char* name;  // the disk name its file holds
    D88Reader reader;
    int wrong = 0;
    int failed = 0;
};

Worker workers[2] = {{"threads-a.d88", "DISK-A", {}, 0, 0},
                     {"\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF-b.d88", "DISK-B", {}, 0, 0}};

bool writeDisk(const char* utf8Path, const char* name) {
    unsigned char header[688] = {};
    std::memcpy(header, name, std::strlen(name));
    header[28] = 688 & 0xFF;
    header[29] = 688 >> 8;
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, wide, MAX_PATH) == 0) return false;
    std::FILE* file = _wfopen(wide, L"wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    return std::fclose(file) == 0 && written;
}

DWORD WINAPI work(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    for (int i = 0; i < kOpens; ++i) {
        if (!worker.reader.open(worker.path) || !worker.reader.selectImage(0)) {
            ++worker.failed;
        } else if (std::strcmp(worker.reader.getDiskName(), worker.name) != 0) {
            ++worker.wrong;
        }
    }
    worker.reader.close();
    return 0;
}

// A path longer than Windows takes, in UTF-8: 40000 units.
char longPath[40001];

}  // namespace

int main() {
    int status = 0;
    for (Worker& worker : workers) {
        if (!writeDisk(worker.path, worker.name)) {
            std::printf("cannot write %s\n", worker.path);
            return 1;
        }
    }
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = CreateThread(nullptr, 0, work, &workers[i], 0, nullptr);
        if (threads[i] == nullptr) return 1;
    }
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    for (const Worker& worker : workers) {
        std::printf("%s: %d opens, %d saw another file, %d failed\n", worker.name, kOpens,
                    worker.wrong, worker.failed);
        if (worker.wrong != 0 || worker.failed != 0) status = 1;
    }

    std::memset(longPath, 'a', sizeof longPath - 1);
    D88Reader reader;
    if (reader.open(longPath) || reader.getFileError() != ENAMETOOLONG) {
        std::printf("a path too long gives %d, not ENAMETOOLONG\n", reader.getFileError());
        status = 1;
    }
    return status;
}
