// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The folders through the UTF-16 directory API, so that any name is found;
// the names go to the caller in UTF-8.
#include <windows.h>

#include <cerrno>

#include "Folders.h"
#include "d88/WindowsErrors.h"
#include "d88/WindowsPath.h"

namespace d88list {

namespace {

// The pattern of every entry of `path`: PATH\*.
wchar_t pattern[d88::kMaxWidePath];
// Holds one name at a time: each entry overwrites the last, and so does a listing started from
// within a visitor. A visitor must copy a name it wants to keep.
char entryName[d88::kMaxUtf8Path];

bool isDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

bool isFolder(const char* path) {
    static wchar_t wide[d88::kMaxWidePath];
    // A path that cannot be widened counts as no folder; the reason is dropped here, while
    // listFolder returns it.
    if (d88::widen(path, wide) != 0) return false;
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int listFolder(const char* path, EntryVisitor visit, void* context) {
    if (const int error = d88::widen(path, pattern)) return error;
    std::size_t length = 0;
    while (pattern[length] != L'\0') ++length;
    // A separator is added only where the path does not end in one. After a colon none may be
    // added: C: with a star lists the current folder of that drive, while C:\* would list its
    // root.
    const bool separated =
        length > 0 && (pattern[length - 1] == L'\\' || pattern[length - 1] == L'/' ||
                       pattern[length - 1] == L':');
    // Room for the separator, the star and the terminating null, checked before any of them is
    // written.
    if (length + 3 > d88::kMaxWidePath) return ENAMETOOLONG;
    if (!separated) pattern[length++] = L'\\';
    pattern[length++] = L'*';
    pattern[length] = L'\0';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // No match at all, as in an empty drive root, which has no dot entries, is an empty folder
        // and no error.
        return code == ERROR_FILE_NOT_FOUND ? 0 : d88::errnoFromWin32(code);
    }
    int error = 0;
    bool stopped = false;
    do {
        // In a do loop, continue goes to the condition, so the search still moves on to the next
        // entry.
        if (isDotOrDotDot(found.cFileName)) continue;
        const DWORD attributes = found.dwFileAttributes;
        // A link to a file has no directory attribute and so stays kFile.
        EntryKind kind = EntryKind::kFile;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A junction or a link to a folder is not gone into.
            kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::kOther
                                                                    : EntryKind::kFolder;
        } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            kind = EntryKind::kOther;
        }
        if (!d88::utf8FromWide(found.cFileName, entryName, sizeof entryName)) continue;
        if (!visit(context, entryName, kind)) {
            stopped = true;
            break;
        }
    } while (FindNextFileW(search, &found));
    // The last error describes the search only when FindNextFileW ended the loop, not after a stop
    // by the visitor. It is read before FindClose, which may change it.
    if (!stopped) {
        const DWORD code = GetLastError();
        if (code != ERROR_NO_MORE_FILES) error = d88::errnoFromWin32(code);
    }
    FindClose(search);
    return error;
}

}  // namespace d88list
