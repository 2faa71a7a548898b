// The operating system's side of a D88 file: open it for reading, read bytes
// at an offset, close it. There is no file position: every read names its
// offset, so a failed read leaves nothing behind that a later one depends on.
//
// One small backend per system implements this class:
// SystemFilePosix.cpp (open, pread) and SystemFileWindows.cpp (CreateFileW,
// ReadFile at an offset). Failures come back as errno values on both, so that
// callers turn them into text one way (strerror).
#pragma once

#include <cstdint>

class SystemFile {
  public:
    SystemFile() = default;
    ~SystemFile() { close(); }
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // Opens `path` for reading; on Windows the path is UTF-8, and anything
    // but a disk file is refused (a pipe there would not fail its reads at an
    // offset, it would deliver bytes from wherever it stands). Returns 0 on
    // success, otherwise the system's reason as an errno value, with the
    // file closed.
    int open(const char* path);
    // Closes the file if one is open.
    void close();
    bool isOpen() const { return handle_ != kNoHandle; }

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
};

#ifdef _WIN32
// Room for the longest path Windows takes, 32767 UTF-16 units and the end,
// and for the same path in UTF-8 (at most 3 bytes per unit).
constexpr int kMaxWidePath = 32768;
constexpr int kMaxUtf8Path = 3 * kMaxWidePath;

// Windows hands a program its arguments in UTF-16; the reader takes UTF-8.
// Writes `wide` as UTF-8 to `utf8`, which has room for `size` bytes, and
// terminates it. False when it does not fit; `utf8` is then empty.
bool utf8FromWide(const wchar_t* wide, char* utf8, int size);
#endif
