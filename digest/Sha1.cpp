// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Sha1.h"

#include "Kernels.h"

namespace digest {

namespace {

inline std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline std::uint32_t rotl(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// The round functions of the four groups of 20 rounds, with their constants.
struct Choose {
    static constexpr std::uint32_t k = 0x5A827999u;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return d ^ (b & (c ^ d));
    }
};
struct Parity1 {
    static constexpr std::uint32_t k = 0x6ED9EBA1u;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
};
struct Majority {
    static constexpr std::uint32_t k = 0x8F1BBCDCu;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return (b & c) | (d & (b | c));
    }
};
struct Parity2 {
    static constexpr std::uint32_t k = 0xCA62C1D6u;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
};

// Word t of the message schedule, kept in a ring of 16: the block's own
// words first, then each one made from four before it.
template <int t>
inline std::uint32_t word(std::uint32_t* w, const std::uint8_t* block) {
    if constexpr (t < 16) {
        w[t] = be32(block + 4 * t);
    } else {
        w[t & 15] = rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
    }
    return w[t & 15];
}

// Rounds t to t + 4. The five state words change roles from one round to
// the next; naming them in turn instead of moving them costs nothing.
template <typename Group, int t>
inline void fiveRounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                       std::uint32_t& e, std::uint32_t* w, const std::uint8_t* block) {
    e += rotl(a, 5) + Group::f(b, c, d) + Group::k + word<t>(w, block);
    b = rotl(b, 30);
    d += rotl(e, 5) + Group::f(a, b, c) + Group::k + word<t + 1>(w, block);
    a = rotl(a, 30);
    c += rotl(d, 5) + Group::f(e, a, b) + Group::k + word<t + 2>(w, block);
    e = rotl(e, 30);
    b += rotl(c, 5) + Group::f(d, e, a) + Group::k + word<t + 3>(w, block);
    d = rotl(d, 30);
    a += rotl(b, 5) + Group::f(c, d, e) + Group::k + word<t + 4>(w, block);
    c = rotl(c, 30);
}

// Twenty rounds of one group, from round t on.
template <typename Group, int t>
inline void twentyRounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                         std::uint32_t& e, std::uint32_t* w, const std::uint8_t* block) {
    fiveRounds<Group, t>(a, b, c, d, e, w, block);
    fiveRounds<Group, t + 5>(a, b, c, d, e, w, block);
    fiveRounds<Group, t + 10>(a, b, c, d, e, w, block);
    fiveRounds<Group, t + 15>(a, b, c, d, e, w, block);
}

// One round of one message with the schedule's word `x`: the state words
// in the roles that round gives them.
template <typename Group>
inline void round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t& e, std::uint32_t x) {
    e += rotl(a, 5) + Group::f(b, c, d) + Group::k + x;
    b = rotl(b, 30);
}

// Rounds t to t + 4 of two messages of the same block: each word of the
// schedule is made once for both.
template <typename Group, int t>
inline void fiveRoundsOfBoth(std::uint32_t (&p)[5], std::uint32_t (&q)[5], std::uint32_t* w,
                             const std::uint8_t* block) {
    std::uint32_t x = word<t>(w, block);
    round<Group>(p[0], p[1], p[2], p[3], p[4], x);
    round<Group>(q[0], q[1], q[2], q[3], q[4], x);
    x = word<t + 1>(w, block);
    round<Group>(p[4], p[0], p[1], p[2], p[3], x);
    round<Group>(q[4], q[0], q[1], q[2], q[3], x);
    x = word<t + 2>(w, block);
    round<Group>(p[3], p[4], p[0], p[1], p[2], x);
    round<Group>(q[3], q[4], q[0], q[1], q[2], x);
    x = word<t + 3>(w, block);
    round<Group>(p[2], p[3], p[4], p[0], p[1], x);
    round<Group>(q[2], q[3], q[4], q[0], q[1], x);
    x = word<t + 4>(w, block);
    round<Group>(p[1], p[2], p[3], p[4], p[0], x);
    round<Group>(q[1], q[2], q[3], q[4], q[0], x);
}

template <typename Group, int t>
inline void twentyRoundsOfBoth(std::uint32_t (&p)[5], std::uint32_t (&q)[5], std::uint32_t* w,
                               const std::uint8_t* block) {
    fiveRoundsOfBoth<Group, t>(p, q, w, block);
    fiveRoundsOfBoth<Group, t + 5>(p, q, w, block);
    fiveRoundsOfBoth<Group, t + 10>(p, q, w, block);
    fiveRoundsOfBoth<Group, t + 15>(p, q, w, block);
}

}  // namespace

void Sha1::reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    length_ = 0;
    pendingCount_ = 0;
}

void sha1BlocksPortable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        const std::uint32_t aa = a, bb = b, cc = c, dd = d, ee = e;
        twentyRounds<Choose, 0>(a, b, c, d, e, w, blocks);
        twentyRounds<Parity1, 20>(a, b, c, d, e, w, blocks);
        twentyRounds<Majority, 40>(a, b, c, d, e, w, blocks);
        twentyRounds<Parity2, 60>(a, b, c, d, e, w, blocks);
        a += aa;
        b += bb;
        c += cc;
        d += dd;
        e += ee;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
    state[4] = e;
}

void sha1BlockPairsPortable(std::uint32_t* firstState, std::uint32_t* secondState,
                            const std::uint8_t* first, const std::uint8_t* second,
                            std::size_t count) {
    if (first != second) {
        sha1BlocksPortable(firstState, first, count);
        sha1BlocksPortable(secondState, second, count);
        return;
    }
    // The same blocks for both, as after a zeroed prefix: one message
    // schedule serves the two, and where one message's rounds wait on each
    // other, the other's fill the gaps.
    std::uint32_t p[5], q[5];
    for (int k = 0; k < 5; ++k) {
        p[k] = firstState[k];
        q[k] = secondState[k];
    }
    for (; count > 0; --count, first += 64) {
        std::uint32_t w[16];
        const std::uint32_t p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4];
        const std::uint32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3], q4 = q[4];
        twentyRoundsOfBoth<Choose, 0>(p, q, w, first);
        twentyRoundsOfBoth<Parity1, 20>(p, q, w, first);
        twentyRoundsOfBoth<Majority, 40>(p, q, w, first);
        twentyRoundsOfBoth<Parity2, 60>(p, q, w, first);
        p[0] += p0;
        p[1] += p1;
        p[2] += p2;
        p[3] += p3;
        p[4] += p4;
        q[0] += q0;
        q[1] += q1;
        q[2] += q2;
        q[3] += q3;
        q[4] += q4;
    }
    for (int k = 0; k < 5; ++k) {
        firstState[k] = p[k];
        secondState[k] = q[k];
    }
}

void Sha1::update(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    length_ += count;
    const Sha1Blocks hashBlocks = kernels().sha1;
    feedBlocks(pending_, pendingCount_, bytes, count,
               [this, hashBlocks](const std::uint8_t* blocks, std::size_t blockCount) {
                   hashBlocks(state_, blocks, blockCount);
               });
}

void Sha1::updateBoth(Sha1& first, Sha1& second, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    const Sha1BlockPairs hashPairs = kernels().sha1Pairs;
    first.length_ += count;
    second.length_ += count;
    // The pending blocks hold as many bytes as each other: complete both.
    if (first.pendingCount_ > 0) {
        const std::size_t room = kMessageBlockSize - first.pendingCount_;
        const std::size_t taken = count < room ? count : room;
        std::memcpy(first.pending_ + first.pendingCount_, bytes, taken);
        std::memcpy(second.pending_ + second.pendingCount_, bytes, taken);
        first.pendingCount_ += taken;
        second.pendingCount_ += taken;
        bytes += taken;
        count -= taken;
        if (first.pendingCount_ < kMessageBlockSize) return;
        hashPairs(first.state_, second.state_, first.pending_, second.pending_, 1);
        first.pendingCount_ = 0;
        second.pendingCount_ = 0;
    }
    // From here on the two take the same bytes.
    hashPairs(first.state_, second.state_, bytes, bytes, count / kMessageBlockSize);
    const std::size_t rest = count % kMessageBlockSize;
    std::memcpy(first.pending_, bytes + (count - rest), rest);
    std::memcpy(second.pending_, bytes + (count - rest), rest);
    first.pendingCount_ = rest;
    second.pendingCount_ = rest;
}

void Sha1::finish(std::uint8_t* digest) {
    std::uint8_t padding[kMaxPadding];
    update(padding, messagePadding(length_, pendingCount_, true, padding));
    for (int k = 0; k < 5; ++k) {
        for (int byte = 0; byte < 4; ++byte) {
            digest[4 * k + byte] = static_cast<std::uint8_t>(state_[k] >> (24 - 8 * byte));
        }
    }
    reset();
}

}  // namespace digest
