// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SHA-1's blocks with x86's SHA extensions. sha1rnds4 does four rounds on
// the state words a, b, c, d in one register, given e added to the four
// message words in another; sha1nexte makes the next group's e from this
// group's a; sha1msg1 and sha1msg2 extend the message schedule four words
// at a time. Built with target attributes, so that the rest of the program
// runs on any x86 CPU; called only where cpuid reports the extensions.
#include "Kernels.h"

#ifdef QUORBEL_DIGEST_X86

#include <immintrin.h>

#include <utility>

#define QUORBEL_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))
#define QUORBEL_SHA_INLINE QUORBEL_SHA_TARGET inline __attribute__((always_inline))

namespace digest {

namespace {

// One message's registers: a, b, c, d (a in the top lane), the e that the
// next group of rounds adds (in the top lane), and four groups of message
// words, the latest sixteen words of the schedule.
struct Lane {
    __m128i abcd;
    __m128i e;
    __m128i w[4];
    const std::uint8_t* block;
};

QUORBEL_SHA_INLINE Lane load(const std::uint32_t* state) {
    Lane lane;
    lane.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    lane.e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    lane.block = nullptr;
    return lane;
}

QUORBEL_SHA_INLINE void store(const Lane& lane, std::uint32_t* state) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(lane.abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(lane.e, 3));
}

// Rounds 4i to 4i + 3: the first four groups load the block's words (big
// endian, the first word in the top lane); each later one makes its words
// from the four groups before it.
template <int i>
QUORBEL_SHA_INLINE void group(Lane& lane, __m128i byteOrder) {
    __m128i* w = lane.w;
    if constexpr (i < 4) {
        const __m128i words =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane.block + 16 * i));
        w[i] = _mm_shuffle_epi8(words, byteOrder);
    } else {
        const __m128i mixed = _mm_sha1msg1_epu32(w[i & 3], w[(i + 1) & 3]);
        w[i & 3] = _mm_sha1msg2_epu32(_mm_xor_si128(mixed, w[(i + 2) & 3]), w[(i + 3) & 3]);
    }
    // The first group's e is the state's; every later one comes of the a
    // of the group before.
    const __m128i ePlusWords =
        i == 0 ? _mm_add_epi32(lane.e, w[0]) : _mm_sha1nexte_epu32(lane.e, w[i & 3]);
    lane.e = lane.abcd;
    lane.abcd = _mm_sha1rnds4_epu32(lane.abcd, ePlusWords, i / 5);
}

template <int... i>
QUORBEL_SHA_INLINE void rounds(Lane& lane, __m128i byteOrder, std::integer_sequence<int, i...>) {
    (group<i>(lane, byteOrder), ...);
}

// Two messages' rounds, group by group: sha1rnds4 waits several cycles for
// its result, and the other message's group fills them.
template <int... i>
QUORBEL_SHA_INLINE void rounds(Lane& first, Lane& second, __m128i byteOrder,
                               std::integer_sequence<int, i...>) {
    ((group<i>(first, byteOrder), group<i>(second, byteOrder)), ...);
}

// The shuffle that reverses the 16 bytes of a register: four big-endian
// words, the first one in the top lane.
QUORBEL_SHA_INLINE __m128i byteOrder() {
    return _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
}

using AllGroups = std::make_integer_sequence<int, 20>;

}  // namespace

QUORBEL_SHA_TARGET void sha1BlocksShaExtensions(std::uint32_t* state, const std::uint8_t* blocks,
                                                std::size_t count) {
    const __m128i order = byteOrder();
    Lane lane = load(state);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcd = lane.abcd;
        const __m128i e = lane.e;
        lane.block = blocks;
        rounds(lane, order, AllGroups());
        // The last group's a gives e; both add to the state as it was.
        lane.e = _mm_sha1nexte_epu32(lane.e, e);
        lane.abcd = _mm_add_epi32(lane.abcd, abcd);
    }
    store(lane, state);
}

QUORBEL_SHA_TARGET void sha1BlockPairsShaExtensions(std::uint32_t* firstState,
                                                    std::uint32_t* secondState,
                                                    const std::uint8_t* first,
                                                    const std::uint8_t* second, std::size_t count) {
    const __m128i order = byteOrder();
    Lane a = load(firstState);
    Lane b = load(secondState);
    for (; count > 0; --count, first += 64, second += 64) {
        const __m128i abcdA = a.abcd, eA = a.e, abcdB = b.abcd, eB = b.e;
        a.block = first;
        b.block = second;
        rounds(a, b, order, AllGroups());
        a.e = _mm_sha1nexte_epu32(a.e, eA);
        a.abcd = _mm_add_epi32(a.abcd, abcdA);
        b.e = _mm_sha1nexte_epu32(b.e, eB);
        b.abcd = _mm_add_epi32(b.abcd, abcdB);
    }
    store(a, firstState);
    store(b, secondState);
}

}  // namespace digest

#endif
