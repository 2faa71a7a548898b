// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// OutputFile on Windows: CreateFileW with OPEN_ALWAYS (CREATE_NEW for a new
// file only) on the UTF-8 path turned into UTF-16, GetFileInformationByHandle
// to compare the file with the D88 file, then SetEndOfFile and WriteFile;
// a delete disposition on the file by its identity to take one back.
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

int OutputFile::open(const char* path, const D88Reader& reader, Existing existing) {
    close();
    onDisk_ = false;
    wchar_t widePath[d88::kMaxWidePath];
    if (const int error = d88::widen(path, widePath)) return error;
    // OPEN_ALWAYS: created where missing, and never truncated by the open;
    // CREATE_NEW: created, or refused where the name exists (a link too).
    // Shared for reading and writing, as the reader shares the D88 file:
    // the D88 file itself then opens, and is found out below, where a
    // sharing violation would give a reason that says nothing.
    const DWORD disposition = existing == Existing::kRefuse ? CREATE_NEW : OPEN_ALWAYS;
    const HANDLE file = CreateFileW(widePath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    const DWORD type = GetFileType(file);
    int refusal = 0;
    d88::FileIdentity identity = {};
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
    onDisk_ = truncates_;
    identity_ = identity;
    return 0;
}

int OutputFile::replaceWith(const std::uint8_t* bytes, std::size_t size) {
    if (handle_ == kNoHandle) return EBADF;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // The file pointer is still at 0, where the open left it.
    if (truncates_ && !SetEndOfFile(file)) return lastError();
    return append(bytes, size);
}

int OutputFile::append(const std::uint8_t* bytes, std::size_t size) {
    if (handle_ == kNoHandle) return EBADF;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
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

int OutputFile::discard(const char* path) {
    if (handle_ != kNoHandle && truncates_) {
        // Emptied through the handle first: whatever the name names by
        // now, the bytes of this file go.
        const HANDLE file = reinterpret_cast<HANDLE>(handle_);
        LARGE_INTEGER start = {};
        if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    }
    const bool emptied = handle_ != kNoHandle;
    close();
    if (!onDisk_) return 0;  // a device: nothing of it to take back
    onDisk_ = false;
    wchar_t widePath[d88::kMaxWidePath];
    if (const int error = d88::widen(path, widePath)) return error;
    // The name itself, not a link's target: a link put in the file's place
    // since is not the file, and what it leads to is never removed. Opened
    // to write too where the file was closed already (its close failed),
    // to empty it if the name still names it.
    const DWORD access = emptied ? DELETE : DELETE | GENERIC_WRITE;
    const HANDLE named =
        CreateFileW(widePath, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                   ? 0
                   : d88::errnoFromWin32(code);
    }
    d88::FileIdentity identity;
    int error = 0;
    if (d88::identifyFile(reinterpret_cast<std::intptr_t>(named), identity) &&
        d88::sameFile(identity, identity_)) {
        if (!emptied) SetEndOfFile(named);  // the pointer of a handle just opened is at 0
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = TRUE;
        if (!SetFileInformationByHandle(named, FileDispositionInfo, &disposition,
                                        sizeof disposition)) {
            error = lastError();
        }
    }
    CloseHandle(named);
    return error;
}

int OutputFile::makeDirectory(const char* path) {
    wchar_t widePath[d88::kMaxWidePath];
    if (const int error = d88::widen(path, widePath)) return error;
    if (CreateDirectoryW(widePath, nullptr)) return 0;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return d88::errnoFromWin32(code);
    const DWORD attributes = GetFileAttributesW(widePath);
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}
