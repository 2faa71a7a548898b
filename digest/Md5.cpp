// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "Md5.h"

namespace digest {

namespace {

inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint32_t rotl(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// The four auxiliary functions, written with as few operations after x as
// each allows: x is the word that the step before has just made, and the
// steps form one chain. G's two terms have no bit in common, so their sum
// is their or; as a sum, y & ~z (which does not wait on x) joins the other
// addends of the step before x is there.
inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline std::uint32_t g(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) + (y & ~z);
}
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t i(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

// One step: a = b + ((a + F(b, c, d) + word + constant) <<< s), with F
// added last, since it waits on b.
template <std::uint32_t (*F)(std::uint32_t, std::uint32_t, std::uint32_t), int s>
inline void step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t word, std::uint32_t constant) {
    a = b + rotl(a + word + constant + F(b, c, d), s);
}

}  // namespace

void Md5::reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    length_ = 0;
    pendingCount_ = 0;
}

// The 64 steps written out as RFC 1321 lists them: the compiler keeps the
// state and the block's words in registers throughout.
void Md5::hashBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t x[16];
        for (int k = 0; k < 16; ++k) x[k] = le32(blocks + 4 * k);
        const std::uint32_t aa = a, bb = b, cc = c, dd = d;

        step<f, 7>(a, b, c, d, x[0], 0xD76AA478u);
        step<f, 12>(d, a, b, c, x[1], 0xE8C7B756u);
        step<f, 17>(c, d, a, b, x[2], 0x242070DBu);
        step<f, 22>(b, c, d, a, x[3], 0xC1BDCEEEu);
        step<f, 7>(a, b, c, d, x[4], 0xF57C0FAFu);
        step<f, 12>(d, a, b, c, x[5], 0x4787C62Au);
        step<f, 17>(c, d, a, b, x[6], 0xA8304613u);
        step<f, 22>(b, c, d, a, x[7], 0xFD469501u);
        step<f, 7>(a, b, c, d, x[8], 0x698098D8u);
        step<f, 12>(d, a, b, c, x[9], 0x8B44F7AFu);
        step<f, 17>(c, d, a, b, x[10], 0xFFFF5BB1u);
        step<f, 22>(b, c, d, a, x[11], 0x895CD7BEu);
        step<f, 7>(a, b, c, d, x[12], 0x6B901122u);
        step<f, 12>(d, a, b, c, x[13], 0xFD987193u);
        step<f, 17>(c, d, a, b, x[14], 0xA679438Eu);
        step<f, 22>(b, c, d, a, x[15], 0x49B40821u);

        step<g, 5>(a, b, c, d, x[1], 0xF61E2562u);
        step<g, 9>(d, a, b, c, x[6], 0xC040B340u);
        step<g, 14>(c, d, a, b, x[11], 0x265E5A51u);
        step<g, 20>(b, c, d, a, x[0], 0xE9B6C7AAu);
        step<g, 5>(a, b, c, d, x[5], 0xD62F105Du);
        step<g, 9>(d, a, b, c, x[10], 0x02441453u);
        step<g, 14>(c, d, a, b, x[15], 0xD8A1E681u);
        step<g, 20>(b, c, d, a, x[4], 0xE7D3FBC8u);
        step<g, 5>(a, b, c, d, x[9], 0x21E1CDE6u);
        step<g, 9>(d, a, b, c, x[14], 0xC33707D6u);
        step<g, 14>(c, d, a, b, x[3], 0xF4D50D87u);
        step<g, 20>(b, c, d, a, x[8], 0x455A14EDu);
        step<g, 5>(a, b, c, d, x[13], 0xA9E3E905u);
        step<g, 9>(d, a, b, c, x[2], 0xFCEFA3F8u);
        step<g, 14>(c, d, a, b, x[7], 0x676F02D9u);
        step<g, 20>(b, c, d, a, x[12], 0x8D2A4C8Au);

        step<h, 4>(a, b, c, d, x[5], 0xFFFA3942u);
        step<h, 11>(d, a, b, c, x[8], 0x8771F681u);
        step<h, 16>(c, d, a, b, x[11], 0x6D9D6122u);
        step<h, 23>(b, c, d, a, x[14], 0xFDE5380Cu);
        step<h, 4>(a, b, c, d, x[1], 0xA4BEEA44u);
        step<h, 11>(d, a, b, c, x[4], 0x4BDECFA9u);
        step<h, 16>(c, d, a, b, x[7], 0xF6BB4B60u);
        step<h, 23>(b, c, d, a, x[10], 0xBEBFBC70u);
        step<h, 4>(a, b, c, d, x[13], 0x289B7EC6u);
        step<h, 11>(d, a, b, c, x[0], 0xEAA127FAu);
        step<h, 16>(c, d, a, b, x[3], 0xD4EF3085u);
        step<h, 23>(b, c, d, a, x[6], 0x04881D05u);
        step<h, 4>(a, b, c, d, x[9], 0xD9D4D039u);
        step<h, 11>(d, a, b, c, x[12], 0xE6DB99E5u);
        step<h, 16>(c, d, a, b, x[15], 0x1FA27CF8u);
        step<h, 23>(b, c, d, a, x[2], 0xC4AC5665u);

        step<i, 6>(a, b, c, d, x[0], 0xF4292244u);
        step<i, 10>(d, a, b, c, x[7], 0x432AFF97u);
        step<i, 15>(c, d, a, b, x[14], 0xAB9423A7u);
        step<i, 21>(b, c, d, a, x[5], 0xFC93A039u);
        step<i, 6>(a, b, c, d, x[12], 0x655B59C3u);
        step<i, 10>(d, a, b, c, x[3], 0x8F0CCC92u);
        step<i, 15>(c, d, a, b, x[10], 0xFFEFF47Du);
        step<i, 21>(b, c, d, a, x[1], 0x85845DD1u);
        step<i, 6>(a, b, c, d, x[8], 0x6FA87E4Fu);
        step<i, 10>(d, a, b, c, x[15], 0xFE2CE6E0u);
        step<i, 15>(c, d, a, b, x[6], 0xA3014314u);
        step<i, 21>(b, c, d, a, x[13], 0x4E0811A1u);
        step<i, 6>(a, b, c, d, x[4], 0xF7537E82u);
        step<i, 10>(d, a, b, c, x[11], 0xBD3AF235u);
        step<i, 15>(c, d, a, b, x[2], 0x2AD7D2BBu);
        step<i, 21>(b, c, d, a, x[9], 0xEB86D391u);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state_[0] = a;
    state_[1] = b;
    state_[2] = c;
    state_[3] = d;
}

void Md5::update(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    length_ += count;
    feedBlocks(pending_, pendingCount_, bytes, count,
               [this](const std::uint8_t* blocks, std::size_t blockCount) {
                   hashBlocks(blocks, blockCount);
               });
}

void Md5::finish(std::uint8_t* digest) {
    std::uint8_t padding[kMaxPadding];
    update(padding, messagePadding(length_, pendingCount_, false, padding));
    for (int k = 0; k < 4; ++k) {
        for (int byte = 0; byte < 4; ++byte) {
            digest[4 * k + byte] = static_cast<std::uint8_t>(state_[k] >> (8 * byte));
        }
    }
    reset();
}

}  // namespace digest
