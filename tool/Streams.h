// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The tools' side of the standard streams: a reader of standard output that
// has gone away must end no cut and no listing by a signal, and a message
// with a path in it must reach a Windows console as text.
#pragma once

#include <cstddef>

#include "text/Names.h"

// Room for the longest path that an argument can carry.
constexpr std::size_t kMaxPath = 132 * 1024;
// Room for one message: that path shown with every byte escaped, and the words.
constexpr std::size_t kMaxMessage = text::kMaxShownPerByte * kMaxPath + 1024;

// Makes a write to a closed pipe fail with EPIPE, where it would end the
// process by SIGPIPE (POSIX systems); nothing elsewhere.
void ignoreBrokenPipe();

// The system's own code of the call that failed last (GetLastError) on
// Windows, 0 elsewhere. Taken right after a failed write, it says what the C
// library's errno cannot.
unsigned long lastSystemError();

// True when a write to standard output failed because its reader has gone:
// `error` is the write's errno, `systemError` the system's code taken right
// after it. That is EPIPE, and on Windows the EINVAL that its C library makes
// of a pipe's end: ERROR_NO_DATA (the reader closed an anonymous pipe) and
// ERROR_PIPE_NOT_CONNECTED (no reader on the other end; also wine's word for
// the host's EPIPE).
bool isBrokenPipe(int error, unsigned long systemError);

// `path` as the messages show it: escaped as d88list's listing shows it
// (text/Names.h), so that no byte of a name reaches the terminal as a
// control. In storage that the next call overwrites.
const char* shownPath(const char* path);

// Writes `length` bytes of UTF-8 text to standard error. A Windows console
// gets them as wide text; anything else gets the bytes as they are.
void putError(const char* text, std::size_t length);

// Writes `length` bytes of UTF-8 text to standard output, as putError does
// to standard error, and flushes them. Returns 0, or the errno value of the
// write that failed (lastSystemError then tells more on Windows).
int putOutput(const char* text, std::size_t length);
