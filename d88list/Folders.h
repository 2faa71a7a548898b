// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The folders that d88list --summary searches: the entries of one folder,
// each by its name in UTF-8 and what it is. One backend per system
// (FoldersPosix.cpp, FoldersWindows.cpp); the order of the entries is the
// system's, the caller sorts them.
#pragma once

#include <cstdint>

namespace d88list {

enum class EntryKind : std::uint8_t {
    kFile,    // a file to read, a link to one included
    kFolder,  // a folder to search; a link to a folder is none, so that no
              // search goes round in a circle
    kOther,   // anything else, left alone
};

// Told of each entry but "." and "..": false stops the listing.
using EntryVisitor = bool (*)(void* context, const char* name, EntryKind kind);

// The separator that joins a folder's path and an entry's name.
#ifdef _WIN32
constexpr char kFolderSeparator = '\\';
#else
constexpr char kFolderSeparator = '/';
#endif

// True when `path` names a folder (links followed: a folder named on the
// command line is searched, whatever leads to it).
bool isFolder(const char* path);

// Tells `visit` of each entry of the folder at `path`. Returns 0, or why the
// folder could not be read to its end (an errno value).
int listFolder(const char* path, EntryVisitor visit, void* context);

}  // namespace d88list
