// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// OutputFile on Windows: CreateFileW with OPEN_ALWAYS on the UTF-8 path
// turned into UTF-16, GetFileInformationByHandle to compare the file with
// the D88 file, then SetEndOfFile and WriteFile.
#include <windows.h>

#include <cerrno>

#include "OutputFile.h"
#include "d88/WindowsErrors.h"
#include "d88/WindowsPath.h"

namespace {

int lastError() {
    return d88::errnoFromWin32(GetLastError());
}

}  // namespace

int OutputFile::open(const char* path, const D88Reader& reader) {
    close();
    wchar_t widePath[d88::kMaxWidePath];
    if (const int error = d88::widen(path, widePath)) return error;
    // OPEN_ALWAYS: created where missing, and never truncated by the open.
    // Shared for reading and writing, as the reader shares the D88 file:
    // the D88 file itself then opens, and is found out below, where a
    // sharing violation would give a reason that says nothing.
    const HANDLE file = CreateFileW(widePath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    const DWORD type = GetFileType(file);
    int refusal = 0;
    d88::FileIdentity identity;
    if (type == FILE_TYPE_PIPE) {
        refusal = kNotARegularFile;
    } else if (type != FILE_TYPE_CHAR) {
        // A console or NUL has no identity and is never a reader's file;
        // anything else must show that it is not the D88 file.
        if (!d88::identifyFile(handle_, identity)) {
            refusal = lastError();
        } else if (reader.isOpenFile(identity)) {
            refusal = kReaderFile;
        }
    }
    if (refusal != 0) {
        close();  // nothing was written, so its close has nothing to report
        return refusal;
    }
    truncates_ = type == FILE_TYPE_DISK;
    return 0;
}

int OutputFile::replaceWith(const std::uint8_t* bytes, std::size_t size) {
    if (handle_ == kNoHandle) return EBADF;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // The file pointer is still at 0, where the open left it.
    if (truncates_ && !SetEndOfFile(file)) return lastError();
    std::size_t done = 0;
    while (done < size) {
        const std::size_t left = size - done;
        const DWORD chunk = left < 0x40000000 ? static_cast<DWORD>(left) : 0x40000000;
        DWORD n = 0;
        if (!WriteFile(file, bytes + done, chunk, &n, nullptr)) return lastError();
        // A write that takes nothing and gives no reason would be made for ever.
        if (n == 0) return EIO;
        done += n;
    }
    return 0;
}

int OutputFile::close() {
    if (handle_ == kNoHandle) return 0;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    handle_ = kNoHandle;
    truncates_ = false;
    return CloseHandle(file) ? 0 : lastError();
}
