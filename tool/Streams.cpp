// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Streams.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#endif

void ignoreBrokenPipe() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

unsigned long lastSystemError() {
#ifdef _WIN32
    return GetLastError();
#else
    return 0;
#endif
}

bool isBrokenPipe(int error, unsigned long systemError) {
    if (error == EPIPE) return true;
#ifdef _WIN32
    // ERROR_BROKEN_PIPE needs no case: the C library gives it as EPIPE.
    return error == EINVAL &&
           (systemError == ERROR_NO_DATA || systemError == ERROR_PIPE_NOT_CONNECTED);
#else
    static_cast<void>(systemError);
    return false;
#endif
}

const char* shownPath(const char* path) {
    static char shown[text::kMaxShownPerByte * kMaxPath + 1];
    text::showPath(path, shown, sizeof shown);
    return shown;
}

namespace {

// Writes `length` bytes of UTF-8 text to `stream`, a Windows console as
// wide text, and flushes them: 0, or the errno value of the failure.
int putText(std::FILE* stream, const char* text, std::size_t length) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        static wchar_t wide[kMaxMessage];
        const int units = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide,
                                              static_cast<int>(kMaxMessage));
        DWORD written = 0;
        if (units > 0 &&
            WriteConsoleW(handle, wide, static_cast<DWORD>(units), &written, nullptr)) {
            return 0;
        }
    }
#endif
    errno = 0;
    // Windows' C library may hold a redirected stream's bytes until exit:
    // the text goes out now, in its place among the others. Some C
    // libraries (Windows') report a failed write only through ferror.
    if (std::fwrite(text, 1, length, stream) == length && std::fflush(stream) == 0 &&
        !std::ferror(stream)) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace

void putError(const char* text, std::size_t length) {
    putText(stderr, text, length);
}

int putOutput(const char* text, std::size_t length) {
    return putText(stdout, text, length);
}
