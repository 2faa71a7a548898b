// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "CutBuffer.h"

// Zero bytes at process start, and never cleared.
std::uint8_t cutBuffer[kCutBufferSize];
