// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The block functions behind Sha1 and Crc32, one per way of computing them,
// and the ones this process's path chose (Dispatch.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest {

// Hashes `count` whole 64-byte blocks into SHA-1's five state words.
using Sha1Blocks = void (*)(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
// The same for two messages at once, block k of `first` into `firstState`
// and block k of `second` into `secondState`: where the rounds of one
// message wait on each other, the other's fill the gaps.
using Sha1BlockPairs = void (*)(std::uint32_t* firstState, std::uint32_t* secondState,
                                const std::uint8_t* first, const std::uint8_t* second,
                                std::size_t count);
// Feeds `count` bytes to a CRC-32 register (not inverted) and returns it.
using Crc32Update = std::uint32_t (*)(std::uint32_t reg, const std::uint8_t* bytes,
                                      std::size_t count);

struct Kernels {
    Sha1Blocks sha1;
    Sha1BlockPairs sha1Pairs;
    Crc32Update crc32;
};

// The kernels of this process's path.
const Kernels& kernels();

void sha1BlocksPortable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
void sha1BlockPairsPortable(std::uint32_t* firstState, std::uint32_t* secondState,
                            const std::uint8_t* first, const std::uint8_t* second,
                            std::size_t count);
std::uint32_t crc32Portable(std::uint32_t reg, const std::uint8_t* bytes, std::size_t count);

// x86's extensions, built for any x86 CPU with target attributes, and
// called only where cpuid reports them.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define QUORBEL_DIGEST_X86 1
bool cpuHasShaExtensions();
bool cpuHasCarrylessMultiply();
void sha1BlocksShaExtensions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
void sha1BlockPairsShaExtensions(std::uint32_t* firstState, std::uint32_t* secondState,
                                 const std::uint8_t* first, const std::uint8_t* second,
                                 std::size_t count);
std::uint32_t crc32CarrylessMultiply(std::uint32_t reg, const std::uint8_t* bytes,
                                     std::size_t count);
#endif

}  // namespace digest
