// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The operating system's side of a D88 file: open it for reading, read bytes
// at an offset, close it. There is no file position: every read names its
// offset, so a failed read leaves nothing behind that a later one depends on.
//
// One small backend per system implements this class:
// SystemFilePosix.cpp (open, pread), SystemFileWindows.cpp (CreateFileW,
// ReadFile at an offset) and, for the web page, SystemFileWeb.cpp (bytes
// that the page's script placed in memory). Failures come back as errno
// values on all three, so that callers turn them into text one way (strerror).
#pragma once

#include <cstdint>

namespace d88 {

// What tells one file from every other on the system while it is open: its
// device and its inode number on POSIX systems, its volume serial number and
// file index on Windows.
struct FileIdentity {
    std::uint64_t device;  // st_dev; the volume serial number
    std::uint64_t file;    // st_ino; the file index
};

// True when `a` and `b` are one file. The device counts as much as the
// number: every file system numbers its own files, so two files on two file
// systems (/tmp and /dev/shm, say) can share an inode number.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.file == b.file;
}

// Sets `identity` to the identity of the file open as `handle` (a file
// descriptor on POSIX systems, a HANDLE on Windows). False, with `identity`
// left alone, when the system cannot tell: on Windows a console or NUL has
// none, and neither can be a reader's file.
bool identifyFile(std::intptr_t handle, FileIdentity& identity);

class SystemFile {
  public:
    SystemFile() = default;
    ~SystemFile() { close(); }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // The reason given for a path that opens but is no file to read at an
    // offset (a pipe, a socket, a terminal, /dev/zero); not an errno value.
    static constexpr int kNotAFile = -1;

    // Opens `path` for reading without ever waiting: a named pipe without a
    // writer must not block. Only a regular file or a block device is kept
    // (on Windows the path is UTF-8, and only a disk file is kept); a
    // directory gives EISDIR and anything else kNotAFile. Returns 0 on
    // success, otherwise the reason, with the file closed.
    int open(const char* path);
    // Closes the file if one is open.
    void close();
    bool isOpen() const { return handle_ != kNoHandle; }
    // Asks the system for the length of the open file in bytes: one call,
    // no byte read (on POSIX systems lseek to the end, which tells a block
    // device's length too, where fstat gives 0). -1 when no file is open or
    // the system cannot tell; `error` is then set to the reason.
    std::int64_t length(int& error) const;
    // True when `path`, resolved as an open of it would resolve it (links
    // followed, relative to the current directory), names the open file: the
    // same device and inode on POSIX systems, the same volume serial number
    // and file index on Windows. False when no file is open or `path` names
    // nothing that can be looked at.
    bool isSameFile(const char* path) const;
    // True when `identity` is the open file's: false when no file is open
    // or it has no identity (the page's bytes). The open file's identity is
    // taken when it is opened, so no later failure of the system can make
    // the D88 file look like another.
    bool isSameFile(const FileIdentity& identity) const {
        return isOpen() && identified_ && sameFile(identity_, identity);
    }

    // Reads `count` bytes (0 or more) at `offset` (0 or more) into `dest`,
    // going on after short deliveries until `count` bytes or the end of the
    // file. Returns the number of bytes delivered, including those read
    // before a failure. `error` is set to the failure's errno value when a
    // read failed, and left alone otherwise: the end of the file is no error.
    std::int32_t readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count, int& error);

  private:
    // A file descriptor on POSIX systems, a HANDLE on Windows; -1 is invalid on both.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    FileIdentity identity_ = {0, 0};
    bool identified_ = false;  // identity_ holds the open file's
};

}  // namespace d88
