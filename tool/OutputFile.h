// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The tools' side of an output file: open it without changing it, make sure
// that the file opened is not the D88 file being read, and only then replace
// its bytes. A check of the name alone would not do: between that check and
// the open, the name can be made a link to the D88 file (while the progress
// line waits on a full pipe, say), and the open would follow it.
//
// d88split makes only new files (Existing::kRefuse): a name that exists,
// the D88 file's or any other, is never written unless asked to.
//
// One small backend per system implements this class: OutputFilePosix.cpp
// (open, ftruncate, write) and OutputFileWindows.cpp (CreateFileW,
// SetEndOfFile, WriteFile). The page writes no files, so it has none.
// Failures come back as errno values, as the reader's do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d88/D88Reader.h"

class OutputFile {
  public:
    // The reasons that open gives beside errno values.
    static constexpr int kNotARegularFile = -1;  // a named pipe or a socket
    static constexpr int kReaderFile = -2;       // the file the reader has open

    // What open does where `path` names something already.
    enum class Existing {
        kOpen,    // opens it, its bytes left as they are until replaceWith
        kRefuse,  // fails with EEXIST, whatever it is (a link, even one that leads
                  // nowhere): only a file that open itself makes is written
    };

    OutputFile() = default;
    // Closes the file if one is open, without a word: only a file whose
    // write is abandoned is left to this.
    ~OutputFile() { close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` (UTF-8 on Windows) for writing, creating it where it is
    // missing (mode 0666 less the umask on POSIX systems), and leaves the
    // bytes of a file that exists as they are. It never waits: a named pipe
    // that no program reads is refused at once, and so is one that a
    // program reads, or a socket (kNotARegularFile). Then the file opened,
    // not its name, is compared with the file `reader` has open: the D88
    // file itself gives kReaderFile, by whatever name it was reached.
    // Returns 0 with the file open, otherwise the reason with it closed (an
    // errno value for the rest: EISDIR for a directory, say; EACCES on
    // Windows). A character device (a terminal, /dev/null) opens.
    int open(const char* path, const D88Reader& reader, Existing existing = Existing::kOpen);

    // Replaces what the open file holds by the `size` bytes at `bytes`: a
    // file on a disk is first truncated to nothing, then every byte is
    // written, the write going on after a short or interrupted one. Returns
    // 0, or the reason of the first failure.
    int replaceWith(const std::uint8_t* bytes, std::size_t size);
    // Writes `size` more bytes after those written so far, as replaceWith
    // writes them. Returns 0, or the reason of the first failure.
    int append(const std::uint8_t* bytes, std::size_t size);

    // Closes the file: 0, or the reason the close failed (some file systems,
    // network shares and quotas among them, report a failed write only
    // here). 0 when no file is open.
    int close();

    // Takes back a file whose bytes cannot be trusted (its copy was cut off
    // by a failed read or write): empties it, closes it, and removes `path`,
    // the name it was opened by, where that still names the same file on a
    // disk, so that no part of a copy stays behind looking whole. Also after
    // close. Returns 0 when no such name is left; otherwise the reason the
    // name could not be removed (the file is then empty).
    int discard(const char* path);

    // Makes the directory `path` (0777 less the umask on POSIX systems),
    // without its parents. Returns 0 when it is a directory now, whether
    // made here or not; ENOTDIR when something else has that name;
    // otherwise the reason.
    static int makeDirectory(const char* path);

  private:
    // A file descriptor on POSIX systems, a HANDLE on Windows; -1 is invalid on both.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    bool truncates_ = false;  // a file on a disk: its old bytes go before the new ones
    // The last file opened, kept past close for discard: whether it is a
    // file on a disk, and which one.
    bool onDisk_ = false;
    d88::FileIdentity identity_ = {};
};
