// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page's folders: none. The browser hands the page each file of a
// folder chosen or dropped, so every path the page's summary is given is a
// file of its own.
#include <cerrno>

#include "Folders.h"

namespace d88list {

bool isFolder(const char*) {
    return false;
}

int listFolder(const char*, EntryVisitor, void*) {
    return ENOTDIR;
}

}  // namespace d88list
