// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Win32 error codes as errno values, for the Windows backend and quorbel's
// output file alike: every failure is then turned into text one way
// (strerror), as on POSIX systems. Not installed.
#pragma once

namespace d88 {

// The errno value for the Win32 error `code` (a DWORD from GetLastError);
// EIO for a code without one of its own.
int errnoFromWin32(unsigned long code);

}  // namespace d88
