// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// CRC-32, MD5 and SHA-1 against published test vectors, and against values
// that Python's zlib and hashlib gave for every length from 0 to 130 bytes
// (every position of the padding around a block's end) and for 1 MiB: on
// every path that the digests can take on this machine, the portable code,
// each x86 extension, and the worker threads, which then take every
// message whatever its size. Digests, which computes all four digests of a
// message at once, gives the same on each path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "digest/Crc32.h"
#include "digest/Digests.h"
#include "digest/Dispatch.h"
#include "digest/Hex.h"
#include "digest/Md5.h"
#include "digest/Sha1.h"

using digest::Crc32;
using digest::Crc32Code;
using digest::Md5;
using digest::Path;
using digest::Sha1;
using digest::Sha1Code;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The first `length` bytes of the input the tables below were computed
// from: byte k is (37k + (k >> 8) + 11) mod 256.
Bytes pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t k = 0; k < length; ++k) {
        bytes[k] = static_cast<std::uint8_t>(37 * k + (k >> 8) + 11);
    }
    return bytes;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string hex(const std::uint8_t* bytes, std::size_t size) {
    std::vector<char> text(2 * size + 1);
    digest::toHex(bytes, size, text.data());
    return text.data();
}

// The digest of `bytes`, fed in pieces of `piece` bytes (all at once for 0).
template <typename Hash>
std::string digestOf(const Bytes& bytes, std::size_t piece = 0) {
    Hash hash;
    if (piece == 0) {
        hash.update(bytes.data(), bytes.size());
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            hash.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
    }
    std::uint8_t digest[Hash::kDigestSize];
    hash.finish(digest);
    return hex(digest, sizeof digest);
}

// The digest, by the same algorithm, of the digests of the patterns of
// every length from 0 to 130, one after another.
template <typename Hash>
std::string digestOfDigests(std::size_t piece) {
    Bytes all;
    for (std::size_t length = 0; length <= 130; ++length) {
        Hash hash;
        const Bytes bytes = pattern(length);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            hash.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        std::uint8_t digest[Hash::kDigestSize];
        hash.finish(digest);
        all.insert(all.end(), digest, digest + sizeof digest);
    }
    return digestOf<Hash>(all);
}

// The four digests of `bytes` from Digests, fed in pieces of `piece`
// bytes (all at once for 0), as "crc32 md5 sha1 zeroed-sha1", the last
// with the first `zeroed` bytes taken as zero.
std::string digestsOf(const Bytes& bytes, std::size_t piece = 0, std::size_t zeroed = 27) {
    static digest::Digests digests;
    digests.begin(static_cast<std::int64_t>(bytes.size()), zeroed);
    if (piece == 0) {
        digests.update(bytes.data(), bytes.size());
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            digests.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
    }
    std::uint8_t crc32[4], md5[16], sha1[20], zeroedSha1[20];
    digests.finish(crc32, md5, sha1, zeroedSha1);
    return hex(crc32, 4) + " " + hex(md5, 16) + " " + hex(sha1, 20) + " " + hex(zeroedSha1, 20);
}

// The same from Crc32, Md5 and Sha1 one by one, each over all the bytes.
std::string eachDigestOf(const Bytes& bytes, std::size_t zeroed = 27) {
    Bytes zeroedBytes = bytes;
    std::fill_n(zeroedBytes.begin(), std::min(zeroed, zeroedBytes.size()), 0);
    return digestOf<Crc32>(bytes) + " " + digestOf<Md5>(bytes) + " " + digestOf<Sha1>(bytes) + " " +
           digestOf<Sha1>(zeroedBytes);
}

// A path that the digests can take, and its name in the test's.
struct PathCase {
    const char* name;
    Path path;
};

// Its name, where GoogleTest would print the bytes of the parameter.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

const PathCase kPaths[] = {
    {"Portable", {Sha1Code::kPortable, Crc32Code::kPortable, -1}},
    {"ShaExtensions", {Sha1Code::kShaExtensions, Crc32Code::kPortable, -1}},
    {"CarrylessMultiply", {Sha1Code::kPortable, Crc32Code::kCarrylessMultiply, -1}},
    {"BothExtensions", {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, -1}},
    {"PortableOnWorkers", {Sha1Code::kPortable, Crc32Code::kPortable, 0}},
    {"ExtensionsOnWorkers", {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, 0}},
};

// What the machine lacks for `path`, in words; empty when it has it all.
std::string lacking(const Path& path) {
    std::string lacks;
    const Path best = digest::machinePath();
    if (path.sha1 == Sha1Code::kShaExtensions && best.sha1 != Sha1Code::kShaExtensions) {
        lacks += " the SHA extensions (cpuid)";
    }
    if (path.crc32 == Crc32Code::kCarrylessMultiply &&
        best.crc32 != Crc32Code::kCarrylessMultiply) {
        lacks += " pclmulqdq (cpuid)";
    }
    if (path.threadsFrom >= 0 && best.threadsFrom < 0) {
        lacks += " worker threads (one processor, or none in this system)";
    }
    return lacks;
}

// Each test of the suite runs once on each path; the process's own path
// comes back after it.
class HashTest : public testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        saved_ = digest::currentPath();
        const std::string lacks = lacking(GetParam().path);
        if (!lacks.empty()) GTEST_SKIP() << "this machine has no" << lacks;
        ASSERT_TRUE(digest::usePath(GetParam().path));
    }
    void TearDown() override { ASSERT_TRUE(digest::usePath(saved_)); }

  private:
    Path saved_{};
};

INSTANTIATE_TEST_SUITE_P(EveryPath, HashTest, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_P(HashTest, Crc32GivesTheCheckValue) {
    EXPECT_EQ(digestOf<Crc32>(text("123456789")), "cbf43926");
    Crc32 crc;
    crc.update(text("123456789").data(), 9);
    EXPECT_EQ(crc.value(), 0xCBF43926u);
    EXPECT_EQ(digestOf<Crc32>({}), "00000000");
}

TEST_P(HashTest, Md5GivesTheTestSuiteOfItsRfc) {
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
         "7890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digestOf<Md5>(text(c.message)), c.digest) << c.message;
        EXPECT_EQ(digestOf<Md5>(text(c.message), 1), c.digest) << c.message;
    }
}

TEST_P(HashTest, Sha1GivesTheTestsOfItsRfcAndStandard) {
    std::string repeated;
    for (int k = 0; k < 80; ++k) repeated += "01234567";
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {repeated, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digestOf<Sha1>(text(c.message)), c.digest) << c.message.substr(0, 20);
        EXPECT_EQ(digestOf<Sha1>(text(c.message), 7), c.digest) << c.message.substr(0, 20);
    }
}

// Every length from 0 to 130, fed at once, a byte at a time and in pieces
// of 5, 63 and 64 bytes: the tables hold, per algorithm, the digest of the
// 131 digests one after another.
TEST_P(HashTest, EveryLengthUpToTwoBlocksGivesPythonsDigests) {
    for (const std::size_t piece :
         {std::size_t{1000}, std::size_t{1}, std::size_t{5}, std::size_t{63}, std::size_t{64}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(digestOfDigests<Crc32>(piece), "ec027e0d");
        EXPECT_EQ(digestOfDigests<Md5>(piece), "16a508fe149b10dc47882f120233d599");
        EXPECT_EQ(digestOfDigests<Sha1>(piece), "e692b3bd0a527de7772c57da8e1b06fc2894026c");
    }
}

// The lengths around a block's end, one by one: 55 leaves room for the
// length in the last block, 56 does not.
TEST_P(HashTest, LengthsAroundABlocksEndGivePythonsDigests) {
    const struct {
        std::size_t length;
        const char *crc32, *md5, *sha1;
    } rows[] = {
        {0, "00000000", "d41d8cd98f00b204e9800998ecf8427e",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {1, "45d03605", "13c8ffd977013703a701cf8e11deac65",
         "067d5096f219c64b53bb1c7d5e3754285b565a47"},
        {55, "e6c5dacc", "d872aa0473a24da995ce4ac518ade767",
         "c4622048cfef59b72875839ee7ae1cbcf55e7658"},
        {56, "1a337bd7", "e23567645846677c205de80f9779081b",
         "ddc12942656468475970fa4fa49161f52ed138e4"},
        {63, "bae609d9", "4775b66278a8fc132ff80923378216cd",
         "7f8c3fa49f1297bd8b9feb964b6b419987f9f0d1"},
        {64, "ffbae609", "71e123b70c7aa64826fcfe472694cd1c",
         "a334b47180c61fd522f99905ec02c36f9e848211"},
        {65, "4a2f75d7", "5949948f26e35203661075214faa3966",
         "dd27d9eb923d39687e10872c3e8133ba2f0a68a1"},
        {127, "226e9192", "520bdc2dbab7c25d64263ffb242d9e98",
         "b2b4bfd7b2112a167b77a600cca227593523c406"},
        {128, "68f0b719", "3e93b378458b77da96b2357c3bda8cc2",
         "3b1953091899492377f686c266b81d84b5d40f70"},
        {130, "9cca0734", "8a2682a4b1a920cccc7c09422b233d76",
         "ee8120e7f5787120dce7a850d22547f1fe197c72"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("length " + std::to_string(row.length));
        const Bytes bytes = pattern(row.length);
        EXPECT_EQ(digestOf<Crc32>(bytes), row.crc32);
        EXPECT_EQ(digestOf<Md5>(bytes), row.md5);
        EXPECT_EQ(digestOf<Sha1>(bytes), row.sha1);
    }
}

// A mebibyte at once and in pieces of odd sizes, each starting at a
// different alignment.
TEST_P(HashTest, AMebibyteGivesPythonsDigests) {
    const Bytes bytes = pattern(std::size_t{1} << 20);
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1000}, std::size_t{65537}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(digestOf<Crc32>(bytes, piece), "e6db4728");
        EXPECT_EQ(digestOf<Md5>(bytes, piece), "d1102c8643bde53b85c8a97d1ccb9c9a");
        EXPECT_EQ(digestOf<Sha1>(bytes, piece), "4f1ed809f4cf0c9af0bd04d279ae959b67ca7e42");
    }
}

// Whole blocks are hashed straight from the caller's bytes, wherever they
// lie in memory.
TEST_P(HashTest, InputAtAnyAlignmentGivesTheSameDigest) {
    const Bytes bytes = pattern(1000);
    for (std::size_t shift = 0; shift < 8; ++shift) {
        Bytes shifted(shift, 0xEE);
        shifted.insert(shifted.end(), bytes.begin(), bytes.end());
        Md5 md5;
        Sha1 sha1;
        Crc32 crc;
        md5.update(shifted.data() + shift, bytes.size());
        sha1.update(shifted.data() + shift, bytes.size());
        crc.update(shifted.data() + shift, bytes.size());
        std::uint8_t digest[20];
        md5.finish(digest);
        EXPECT_EQ(hex(digest, 16), digestOf<Md5>(bytes)) << shift;
        sha1.finish(digest);
        EXPECT_EQ(hex(digest, 20), digestOf<Sha1>(bytes)) << shift;
        crc.finish(digest);
        EXPECT_EQ(hex(digest, 4), digestOf<Crc32>(bytes)) << shift;
    }
}

// finish starts over; reset forgets what was fed.
TEST_P(HashTest, FinishAndResetStartANewMessage) {
    const Bytes abc = text("abc");
    Md5 md5;
    Sha1 sha1;
    Crc32 crc;
    std::uint8_t digest[20];
    md5.update(abc.data(), 3);
    md5.finish(digest);
    md5.update(abc.data(), 3);
    md5.finish(digest);
    EXPECT_EQ(hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
    sha1.update(abc.data(), 2);
    sha1.reset();
    sha1.update(abc.data(), 3);
    sha1.finish(digest);
    EXPECT_EQ(hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    sha1.update(abc.data(), 3);
    sha1.finish(digest);
    EXPECT_EQ(hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    crc.update(abc.data(), 3);
    crc.reset();
    crc.update(text("123456789").data(), 9);
    crc.finish(digest);
    EXPECT_EQ(hex(digest, 4), "cbf43926");
}

// Digests gives what Crc32, Md5 and Sha1 give one by one (which the tests
// above hold to Python's values on the same path), the second SHA-1 with
// its first bytes as zero, for every length up to two blocks and more,
// however the message is cut into pieces.
TEST_P(HashTest, DigestsGiveEachDigestOfTheMessage) {
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{26}, std::size_t{27}, std::size_t{28},
          std::size_t{55}, std::size_t{56}, std::size_t{63}, std::size_t{64}, std::size_t{65},
          std::size_t{127}, std::size_t{128}, std::size_t{130}, std::size_t{4097}}) {
        const Bytes bytes = pattern(length);
        for (const std::size_t zeroed : {std::size_t{0}, std::size_t{27}, std::size_t{64}}) {
            const std::string wanted = eachDigestOf(bytes, zeroed);
            for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5},
                                            std::size_t{63}, std::size_t{64}}) {
                EXPECT_EQ(digestsOf(bytes, piece, zeroed), wanted)
                    << "length " << length << ", zeroed " << zeroed << ", pieces of " << piece;
            }
        }
    }
}

// Across the workers' 64 KiB chunks and their ring of 16, and past it: a
// mebibyte and a million a's, whole and in pieces that straddle the chunks.
TEST_P(HashTest, DigestsOfLargeMessagesGiveThePublishedDigests) {
    const Bytes mebibyte = pattern(std::size_t{1} << 20);
    Bytes zeroedMebibyte = mebibyte;
    std::fill_n(zeroedMebibyte.begin(), 27, 0);
    const std::string zeroedSha1 = digestOf<Sha1>(zeroedMebibyte);
    const Bytes millionA(1000000, 'a');
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1000}, std::size_t{65537}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(digestsOf(mebibyte, piece),
                  "e6db4728 d1102c8643bde53b85c8a97d1ccb9c9a "
                  "4f1ed809f4cf0c9af0bd04d279ae959b67ca7e42 " +
                      zeroedSha1);
        EXPECT_EQ(digestsOf(millionA, piece, 0),
                  "dc25bfbc 7707d6ae4e027c70eea2a935c2296f21 "
                  "34aa973cd4c4daa4f61eeb2bdbad27316534016f "
                  "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    }
}

// Several times the ring: the caller waits for the workers to free a chunk
// before it fills it again.
TEST_P(HashTest, DigestsOfAMessageLargerThanTheRingGiveEachDigest) {
    const Bytes bytes = pattern((std::size_t{5} << 20) + 12345);
    const std::string wanted = eachDigestOf(bytes);
    for (const std::size_t piece : {std::size_t{0}, std::size_t{4096}, std::size_t{65537}}) {
        EXPECT_EQ(digestsOf(bytes, piece), wanted) << "pieces of " << piece;
    }
}

// Only one message at a time goes to the workers: a second one begun
// meanwhile is hashed on the calling thread, and both come out right.
// A message dropped half way leaves nothing behind for the next.
TEST_P(HashTest, DigestsOfTwoMessagesAtOnceAndOfOneDropped) {
    const Bytes first = pattern(300000);
    Bytes second = pattern(200001);
    std::reverse(second.begin(), second.end());
    digest::Digests one, other;
    one.begin(static_cast<std::int64_t>(first.size()), 27);
    other.begin(static_cast<std::int64_t>(second.size()), 27);
    EXPECT_EQ(one.threaded(), GetParam().path.threadsFrom >= 0);
    EXPECT_FALSE(other.threaded());
    for (std::size_t at = 0; at < first.size() || at < second.size(); at += 4096) {
        if (at < first.size())
            one.update(first.data() + at, std::min<std::size_t>(4096, first.size() - at));
        if (at < second.size()) {
            other.update(second.data() + at, std::min<std::size_t>(4096, second.size() - at));
        }
    }
    std::uint8_t crc32[4], md5[16], sha1[20], zeroedSha1[20];
    other.finish(crc32, md5, sha1, zeroedSha1);
    EXPECT_EQ(hex(crc32, 4) + " " + hex(md5, 16) + " " + hex(sha1, 20) + " " + hex(zeroedSha1, 20),
              eachDigestOf(second));
    one.finish(crc32, md5, sha1, zeroedSha1);
    EXPECT_EQ(hex(crc32, 4) + " " + hex(md5, 16) + " " + hex(sha1, 20) + " " + hex(zeroedSha1, 20),
              eachDigestOf(first));

    // Dropped with bytes in a chunk not yet handed over, and begun again
    // while under way: the workers are free for the next message.
    one.begin(static_cast<std::int64_t>(first.size()), 27);
    one.update(first.data(), 100000);
    one.cancel();
    EXPECT_FALSE(one.threaded());
    one.begin(static_cast<std::int64_t>(first.size()), 27);
    one.update(second.data(), 100000);
    EXPECT_EQ(digestsOf(first), eachDigestOf(first));
    one.begin(static_cast<std::int64_t>(first.size()), 27);
    EXPECT_EQ(one.threaded(), GetParam().path.threadsFrom >= 0);
    one.update(first.data(), first.size());
    one.finish(crc32, md5, sha1, zeroedSha1);
    EXPECT_EQ(hex(crc32, 4) + " " + hex(md5, 16) + " " + hex(sha1, 20) + " " + hex(zeroedSha1, 20),
              eachDigestOf(first));
}

// Two SHA-1s fed together, whose earlier bytes differ: each as if alone.
TEST_P(HashTest, Sha1sFedTogetherGiveTheirOwnDigests) {
    const Bytes tail = pattern(1000);
    for (const std::size_t head :
         {std::size_t{0}, std::size_t{3}, std::size_t{64}, std::size_t{70}}) {
        Sha1 first, second;
        Bytes firstBytes(head, 0x11), secondBytes(head, 0x22);
        first.update(firstBytes.data(), head);
        second.update(secondBytes.data(), head);
        for (std::size_t at = 0; at < tail.size(); at += 333) {
            Sha1::updateBoth(first, second, tail.data() + at,
                             std::min<std::size_t>(333, tail.size() - at));
        }
        firstBytes.insert(firstBytes.end(), tail.begin(), tail.end());
        secondBytes.insert(secondBytes.end(), tail.begin(), tail.end());
        std::uint8_t value[20];
        first.finish(value);
        EXPECT_EQ(hex(value, 20), digestOf<Sha1>(firstBytes)) << head;
        second.finish(value);
        EXPECT_EQ(hex(value, 20), digestOf<Sha1>(secondBytes)) << head;
    }
}

// QUORBEL_DIGEST's values: "portable" takes the portable code on one
// thread, "one-thread" the best code on one thread; anything else, or
// nothing, the best there is.
TEST(DigestPathTest, TheEnvironmentVariableChoosesThePath) {
    const Path best = {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, 4096};
    const auto same = [](const Path& a, const Path& b) {
        return a.sha1 == b.sha1 && a.crc32 == b.crc32 && a.threadsFrom == b.threadsFrom;
    };
    EXPECT_TRUE(same(digest::pathForSetting("portable", best),
                     {Sha1Code::kPortable, Crc32Code::kPortable, -1}));
    EXPECT_TRUE(same(digest::pathForSetting("one-thread", best),
                     {Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply, -1}));
    EXPECT_TRUE(same(digest::pathForSetting(nullptr, best), best));
    EXPECT_TRUE(same(digest::pathForSetting("", best), best));
    EXPECT_TRUE(same(digest::pathForSetting("Portable", best), best));
    // The machine's best is a path it has, and the portable one every machine has.
    EXPECT_TRUE(digest::machineHas(digest::machinePath()));
    EXPECT_TRUE(digest::machineHas({Sha1Code::kPortable, Crc32Code::kPortable, -1}));
}

TEST(HexTest, IsLowerCaseAndTerminated) {
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xF0, 0xFF, 0x5C};
    char text[11];
    std::memset(text, 'x', sizeof text);
    digest::toHex(bytes, sizeof bytes, text);
    EXPECT_STREQ(text, "000af0ff5c");
}

}  // namespace
