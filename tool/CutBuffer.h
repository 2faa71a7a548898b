// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The buffer that every cut reads its run into and writes its file from. It
// is never cleared: where a run ends early, the rest of a file is what earlier
// cuts left there (or zero bytes), so every file keeps its fixed size.
#pragma once

#include <cstdint>

constexpr std::int32_t kCutBufferSize = 400 * 1024;

// Defined in CutBuffer.cpp, not inline: an inline variable lands in a section
// of its own that some linkers (mingw's) store in the executable as data,
// where a plain one is zero-initialised storage that costs no file space.
extern std::uint8_t cutBuffer[kCutBufferSize];
