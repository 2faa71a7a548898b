// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Paths on Windows: the tools take their arguments in UTF-16 and hand the
// reader UTF-8, which SystemFileWindows.cpp turns back into UTF-16 (and so
// does quorbel's output file). Used by the tools and the Windows backend
// only; not installed.
#pragma once

namespace d88 {

// Room for the longest path Windows takes, 32767 UTF-16 units and the end,
// and for the same path in UTF-8 (at most 3 bytes per unit).
constexpr int kMaxWidePath = 32768;
constexpr int kMaxUtf8Path = 3 * kMaxWidePath;

// Writes `wide` as UTF-8 to `utf8`, which has room for `size` bytes, and
// terminates it. False when it does not fit; `utf8` is then empty.
bool utf8FromWide(const wchar_t* wide, char* utf8, int size);

// Turns the UTF-8 `path` into UTF-16 in `wide`, storage of the caller's own:
// readers in other threads convert their paths at the same time. Returns 0,
// or the reason it cannot (an errno value).
int widen(const char* path, wchar_t (&wide)[kMaxWidePath]);

}  // namespace d88
