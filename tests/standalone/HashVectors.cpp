// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The published test vectors of CRC-32, MD5 (RFC 1321) and SHA-1 (RFC 3174,
// FIPS 180), as a plain program: it needs no GoogleTest, so that the same
// check runs where there is none, in the Windows build under wine and in the
// browser build under node. Each vector goes through Crc32, Md5 and Sha1,
// and through Digests, on every path that the digests can take on the
// machine (the worker threads then take every message); a path the machine
// lacks is named as skipped. Prints each failure and exits 1 on any.
#include <cstdio>
#include <cstring>

#include "digest/Crc32.h"
#include "digest/Digests.h"
#include "digest/Dispatch.h"
#include "digest/Hex.h"
#include "digest/Md5.h"
#include "digest/Sha1.h"

namespace {

int failures = 0;

struct Vector {
    const char* text;
    int repeat;  // the text fed this many times in a row
    const char* digest;
};

const char* pathName = "";

void compare(const char* name, const Vector& vector, const std::uint8_t* value, std::size_t size) {
    char text[2 * digest::Sha1::kDigestSize + 1];
    digest::toHex(value, size, text);
    if (std::strcmp(text, vector.digest) != 0) {
        std::printf("%s, %s of \"%.20s\" x %d: %s, not %s\n", pathName, name, vector.text,
                    vector.repeat, text, vector.digest);
        ++failures;
    }
}

template <typename Hash>
void check(const char* name, const Vector& vector) {
    Hash hash;
    const std::size_t length = std::strlen(vector.text);
    for (int i = 0; i < vector.repeat; ++i) {
        hash.update(reinterpret_cast<const std::uint8_t*>(vector.text), length);
    }
    std::uint8_t value[Hash::kDigestSize];
    hash.finish(value);
    compare(name, vector, value, sizeof value);
}

enum class Which { kCrc32, kMd5, kSha1 };

// The vector's message through Digests, none of it taken as zero: both
// SHA-1s are the message's.
void checkDigests(const char* name, const Vector& vector, Which which) {
    static digest::Digests digests;
    const std::size_t length = std::strlen(vector.text);
    digests.begin(static_cast<std::int64_t>(length) * vector.repeat, 0);
    for (int i = 0; i < vector.repeat; ++i) {
        digests.update(reinterpret_cast<const std::uint8_t*>(vector.text), length);
    }
    std::uint8_t crc32[4], md5[16], sha1[20], zeroedSha1[20];
    digests.finish(crc32, md5, sha1, zeroedSha1);
    if (which == Which::kCrc32) compare(name, vector, crc32, sizeof crc32);
    if (which == Which::kMd5) compare(name, vector, md5, sizeof md5);
    if (which == Which::kSha1) {
        compare(name, vector, sha1, sizeof sha1);
        compare(name, vector, zeroedSha1, sizeof zeroedSha1);
    }
}

// The million a's of the SHA-1 vectors, a thousand at a time.
const char kThousandA[] =
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaa";
static_assert(sizeof kThousandA - 1 == 1000, "a thousand a's");

}  // namespace

int main() {
    const Vector md5[] = {
        {"", 1, "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", 1, "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1,
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
        {kThousandA, 1000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    const Vector sha1[] = {
        {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {kThousandA, 1000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"0123456701234567012345670123456701234567012345670123456701234567", 10,
         "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        {"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    const Vector crc32[] = {
        {"123456789", 1, "cbf43926"},
        {"", 1, "00000000"},
        {kThousandA, 1000, "dc25bfbc"},
    };
    using digest::Crc32Code;
    using digest::Sha1Code;
    const struct {
        const char* name;
        digest::Path path;
    } paths[] = {
        {"portable", {Sha1Code::kPortable, Crc32Code::kPortable, -1}},
        {"SHA extensions", {Sha1Code::kShaExtensions, Crc32Code::kPortable, -1}},
        {"pclmulqdq", {Sha1Code::kPortable, Crc32Code::kCarrylessMultiply, -1}},
        {"both extensions", {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, -1}},
        {"portable on worker threads", {Sha1Code::kPortable, Crc32Code::kPortable, 0}},
        {"extensions on worker threads",
         {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, 0}},
    };
    int ran = 0;
    for (const auto& p : paths) {
        if (!digest::usePath(p.path)) {
            std::printf("hash vectors, %s: skipped, not on this machine or in this build\n",
                        p.name);
            continue;
        }
        pathName = p.name;
        ++ran;
        for (const Vector& v : md5) check<digest::Md5>("MD5", v);
        for (const Vector& v : sha1) check<digest::Sha1>("SHA-1", v);
        for (const Vector& v : crc32) check<digest::Crc32>("CRC-32", v);
        for (const Vector& v : md5) checkDigests("Digests' MD5", v, Which::kMd5);
        for (const Vector& v : sha1) checkDigests("Digests' SHA-1", v, Which::kSha1);
        for (const Vector& v : crc32) checkDigests("Digests' CRC-32", v, Which::kCrc32);
    }
    std::printf("hash vectors on %d paths: %d failed\n", ran, failures);
    return failures == 0 && ran > 0 ? 0 : 1;
}
