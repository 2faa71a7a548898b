// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SystemFile on Windows: CreateFileW on the UTF-8 path turned into UTF-16,
// and ReadFile at an offset given in an OVERLAPPED record.
#include <windows.h>

#include <cerrno>

#include "SystemFile.h"
#include "WindowsPath.h"

namespace d88 {

namespace {

// Win32 error codes as errno values, so that every failure is turned into
// text by strerror, as on POSIX systems.
int errnoFromWin32(DWORD code) {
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
        default:
            return EIO;
    }
}

}  // namespace

int SystemFile::open(const char* path) {
    close();
    static wchar_t widePath[kMaxWidePath];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, kMaxWidePath) == 0) {
        return errnoFromWin32(GetLastError());
    }
    const HANDLE file =
        CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return kNotAFile;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

std::int64_t SystemFile::size() const {
    LARGE_INTEGER length;
    if (!isOpen() || !GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &length)) return -1;
    return static_cast<std::int64_t>(length.QuadPart);
}

void SystemFile::close() {
    if (isOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNoHandle;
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
