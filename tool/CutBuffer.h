// The buffer that every cut reads its run into and writes its file from. It
// is never cleared: where a run ends early, the rest of a file is what earlier
// cuts left there (or zero bytes), so every file keeps its fixed size.
#pragma once

#include <cstdint>

constexpr std::int32_t kCutBufferSize = 400 * 1024;

inline std::uint8_t cutBuffer[kCutBufferSize];
