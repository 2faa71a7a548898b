// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SystemFile on Windows: CreateFileW on the UTF-8 path turned into UTF-16,
// and ReadFile at an offset given in an OVERLAPPED record.
#include <windows.h>

#include <cerrno>

#include "SystemFile.h"
#include "WindowsErrors.h"
#include "WindowsPath.h"

namespace d88 {

int errnoFromWin32(unsigned long code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
        case ERROR_NO_UNICODE_TRANSLATION:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        default:
            return EIO;
    }
}

int widen(const char* path, wchar_t (&wide)[kMaxWidePath]) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kMaxWidePath) != 0) {
        return 0;
    }
    const DWORD code = GetLastError();
    return code == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : errnoFromWin32(code);
}

namespace {

// Opens `wide` for reading, sharing it with every other reader and writer.
HANDLE openForReading(const wchar_t* wide) {
    return CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file's identity: the volume's serial number and the file's index on it.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

}  // namespace

int SystemFile::open(const char* path) {
    close();
    wchar_t widePath[kMaxWidePath];
    if (const int error = widen(path, widePath)) return error;
    const HANDLE file = openForReading(widePath);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // CreateFileW refuses a directory as a denied access; say what it is.
        const DWORD attributes = GetFileAttributesW(widePath);
        if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return EISDIR;
        }
        return errnoFromWin32(code);
    }
    // A volume (\\.\C:) or a physical drive is FILE_TYPE_DISK too, but it is
    // no file on a file system: it answers no file information, and its
    // unaligned reads would fail. Only a file with an identity is kept.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        CloseHandle(file);
        return kNotAFile;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    identity_ = identityOf(information);
    identified_ = true;
    return 0;
}

bool identifyFile(std::intptr_t handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &information)) return false;
    identity = identityOf(information);
    return true;
}

bool SystemFile::isSameFile(const char* path) const {
    if (!isOpen() || path == nullptr) return false;
    wchar_t widePath[kMaxWidePath];
    if (widen(path, widePath) != 0) return false;
    // No access asked for: only the identity is wanted. CreateFileW follows
    // links, as the open for writing would; a directory needs the backup flag.
    const HANDLE named =
        CreateFileW(widePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    FileIdentity identity;
    const bool same =
        identifyFile(reinterpret_cast<std::intptr_t>(named), identity) && isSameFile(identity);
    CloseHandle(named);
    return same;
}

std::int64_t SystemFile::length(int& error) const {
    if (!isOpen()) {
        error = EBADF;
        return -1;
    }
    LARGE_INTEGER length;
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &length)) {
        error = errnoFromWin32(GetLastError());
        return -1;
    }
    return static_cast<std::int64_t>(length.QuadPart);
}

void SystemFile::close() {
    if (isOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNoHandle;
    identified_ = false;
}

std::int32_t SystemFile::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                int& error) {
    if (!isOpen()) {
        error = EBADF;
        return 0;
    }
    std::int32_t done = 0;
    while (done < count) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset + done);
        OVERLAPPED where = {};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), dest + done,
                      static_cast<DWORD>(count - done), &n, &where)) {
            const DWORD code = GetLastError();
            if (code != ERROR_HANDLE_EOF) error = errnoFromWin32(code);
            break;
        }
        if (n == 0) break;  // the end of the file
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

bool utf8FromWide(const wchar_t* wide, char* utf8, int size) {
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, size, nullptr, nullptr) != 0) return true;
    if (size > 0) utf8[0] = '\0';
    return false;
}

}  // namespace d88
