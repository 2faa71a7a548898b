// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// CRC-32 by folding with carry-less multiplication (x86's pclmulqdq), as
// Gopal, Ozturk and others set it out ("Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel, 2009), in the
// bit-reflected form that this CRC takes. Four 128-bit registers take 64
// bytes at a time; each step multiplies a register's two halves by x to
// the distance it moves, modulo the polynomial, so that the four stay
// congruent to the message. At the end they are folded into one, reduced
// to 64 bits and then, by Barrett's method, to the 32 of the CRC. Built
// with target attributes, and called only where cpuid reports pclmulqdq.
#include "Kernels.h"

#ifdef QUORBEL_DIGEST_X86

#include <immintrin.h>

#define QUORBEL_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

namespace digest {

namespace {

constexpr std::uint64_t kPolynomial = 0x104C11DB7u;  // with its x^32 term

// x^n modulo the polynomial, as a polynomial of degree below 32 (bit k the
// coefficient of x^k).
constexpr std::uint64_t powerMod(int n) {
    std::uint64_t r = 1;
    for (int k = 0; k < n; ++k) {
        r <<= 1;
        if ((r >> 32) != 0) r ^= kPolynomial;
    }
    return r;
}

// The quotient of x^64 by the polynomial, of degree 32.
constexpr std::uint64_t quotientOfX64() {
    std::uint64_t q = 0;
    // The dividend x^64 in two words: its only term is the top one.
    std::uint64_t high = 1, low = 0;  // high holds x^64 .. x^127, low x^0 .. x^63
    for (int bit = 64; bit >= 32; --bit) {
        const bool set = bit >= 64 ? ((high >> (bit - 64)) & 1) != 0 : ((low >> bit) & 1) != 0;
        if (!set) continue;
        q |= std::uint64_t{1} << (bit - 32);
        // Subtract (xor) the polynomial times x^(bit - 32).
        const int shift = bit - 32;
        low ^= kPolynomial << shift;
        if (shift > 31) high ^= kPolynomial >> (64 - shift);
    }
    return q;
}

// `bits` bits of v in the reverse order.
constexpr std::uint64_t reflect(std::uint64_t v, int bits) {
    std::uint64_t r = 0;
    for (int k = 0; k < bits; ++k) r |= ((v >> k) & 1) << (bits - 1 - k);
    return r;
}

// A folding constant in the reflected form: x^n mod P, reflected, and
// shifted by the one place that a reflected product is off by.
constexpr std::uint64_t foldConstant(int n) {
    return reflect(powerMod(n), 32) << 1;
}

// 64 bytes on (four registers at a time), 16 bytes on (one register), and
// the reductions from 128 to 64 bits, with the quotient and the
// polynomial for Barrett's.
constexpr std::uint64_t kFold512[2] = {foldConstant(4 * 128 + 32), foldConstant(4 * 128 - 32)};
constexpr std::uint64_t kFold128[2] = {foldConstant(128 + 32), foldConstant(128 - 32)};
constexpr std::uint64_t kFold64 = foldConstant(64);
constexpr std::uint64_t kBarrett[2] = {reflect(kPolynomial, 33), reflect(quotientOfX64(), 33)};

static_assert(kFold512[0] == 0x154442BD4u && kFold128[1] == 0x0CCAA009Eu && kFold64 == 0x163CD6124u,
              "the folding constants of the reflected CRC-32");
static_assert(kBarrett[0] == 0x1DB710641u && kBarrett[1] == 0x1F7011641u,
              "the polynomial and the quotient, reflected");

QUORBEL_CLMUL_TARGET inline __m128i constants(const std::uint64_t (&pair)[2]) {
    return _mm_set_epi64x(static_cast<long long>(pair[1]), static_cast<long long>(pair[0]));
}

QUORBEL_CLMUL_TARGET inline __m128i load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// x moved on by the distance that `k` names: its low half times k's low,
// its high half times k's high.
QUORBEL_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

}  // namespace

QUORBEL_CLMUL_TARGET std::uint32_t crc32CarrylessMultiply(std::uint32_t reg,
                                                          const std::uint8_t* bytes,
                                                          std::size_t count) {
    if (count < 64) return crc32Portable(reg, bytes, count);
    // The register is added to the message's first four bytes.
    __m128i x0 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = load(bytes + 16);
    __m128i x2 = load(bytes + 32);
    __m128i x3 = load(bytes + 48);
    bytes += 64;
    count -= 64;

    const __m128i k512 = constants(kFold512);
    for (; count >= 64; bytes += 64, count -= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(bytes));
        x1 = _mm_xor_si128(fold(x1, k512), load(bytes + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(bytes + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(bytes + 48));
    }

    const __m128i k128 = constants(kFold128);
    __m128i x = _mm_xor_si128(fold(x0, k128), x1);
    x = _mm_xor_si128(fold(x, k128), x2);
    x = _mm_xor_si128(fold(x, k128), x3);
    for (; count >= 16; bytes += 16, count -= 16) x = _mm_xor_si128(fold(x, k128), load(bytes));

    // 128 bits to 96: the low half moved on by 64 bits, onto the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k128, 0x10));
    // 96 bits to 64: the low 32 bits moved on by 32.
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
    x = _mm_xor_si128(_mm_srli_si128(x, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00));
    // Barrett's reduction: the quotient's estimate from the low 32 bits,
    // times the polynomial, leaves the remainder in the second word.
    const __m128i barrett = constants(kBarrett);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    x = _mm_xor_si128(x, t);
    const std::uint32_t folded = static_cast<std::uint32_t>(_mm_extract_epi32(x, 1));
    return crc32Portable(folded, bytes, count);
}

}  // namespace digest

#endif
