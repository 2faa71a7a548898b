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

// True when `error`, the reason a write to standard output failed, says that
// its reader has gone: EPIPE, or Windows' broken-pipe errors seen as EINVAL.
bool isBrokenPipe(int error);

// `path` as the messages show it: escaped as d88list's listing shows it
// (text/Names.h), so that no byte of a name reaches the terminal as a
// control. In storage that the next call overwrites.
const char* shownPath(const char* path);

// Writes `length` bytes of UTF-8 text to standard error. A Windows console
// gets them as wide text; anything else gets the bytes as they are.
void putError(const char* text, std::size_t length);
