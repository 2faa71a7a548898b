// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Folders.h"

namespace d88list {

namespace {

// A link is neither a regular file nor a folder here, so a status taken without following links
// gives kOther for it; kindAt therefore tests for links before it calls this.
EntryKind kindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return EntryKind::kFile;
    if (S_ISDIR(status.st_mode)) return EntryKind::kFolder;
    return EntryKind::kOther;
}

// What the entry `name` of the folder open as `folder` is: its own kind,
// but a link's target where that is a file.
EntryKind kindAt(int folder, const char* name, unsigned char type) {
#ifdef DT_DIR
    // The type byte from readdir settles most entries without a further system call. Links, and
    // DT_UNKNOWN from file systems that do not fill the byte in, go on to fstatat.
    if (type == DT_DIR) return EntryKind::kFolder;
    if (type == DT_REG) return EntryKind::kFile;
    if (type != DT_LNK && type != DT_UNKNOWN) return EntryKind::kOther;
#else
    (void)type;
#endif
    struct stat status;
    // An entry removed since readdir returned it fails here and becomes kOther, so the listing
    // goes on.
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
    if (!S_ISLNK(status.st_mode)) return kindOf(status);
    // Flags of 0 follow the link. A dangling link fails, and a link to a folder ends as kOther.
    if (fstatat(folder, name, &status, 0) != 0) return EntryKind::kOther;
    return S_ISREG(status.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

}  // namespace

bool isFolder(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int listFolder(const char* path, EntryVisitor visit, void* context) {
    DIR* folder = opendir(path);
    if (folder == nullptr) return errno;
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared in each round because the calls in between may have set it.
        errno = 0;
        const dirent* entry = readdir(folder);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
#ifdef DT_DIR
        const unsigned char type = entry->d_type;
#else
        const unsigned char type = 0;
#endif
        // The name belongs to the directory stream and may be overwritten by the next readdir, so
        // a visitor that keeps it must copy it. A stop by the visitor leaves error at 0.
        if (!visit(context, name, kindAt(dirfd(folder), name, type))) break;
    }
    closedir(folder);
    return error;
}

}  // namespace d88list
