// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Google Benchmark for the image hashes: the throughput of CRC-32, MD5 and
// SHA-1 over a buffer in memory on each path the machine has (Arg 0 the
// portable code, 1 the x86 extension), two SHA-1s fed together, all four
// digests of an image as Digests takes them on one thread and on the
// workers, and the walk of every track of the 64-image file (about 80 MB)
// with and without the hasher watching.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDisks.h"
#include "d88/D88Reader.h"
#include "d88list/ImageHashes.h"
#include "digest/Crc32.h"
#include "digest/Digests.h"
#include "digest/Dispatch.h"
#include "digest/Md5.h"
#include "digest/Sha1.h"

namespace {

// Bytes of a window's size, as the hasher gets them from the reader.
const std::vector<std::uint8_t>& buffer() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(16384);
        for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 37 + 11);
        return b;
    }();
    return bytes;
}

// Takes the path of the benchmark's argument: 0 the portable code on one
// thread, 1 the x86 extensions on one thread, 2 the extensions on the
// workers (from the threshold on). False, with the benchmark skipped, where
// the machine lacks it.
bool usePathOf(benchmark::State& state) {
    using digest::Crc32Code;
    using digest::Sha1Code;
    const std::int64_t arg = state.range(0);
    const digest::Path path =
        arg == 0 ? digest::Path{Sha1Code::kPortable, Crc32Code::kPortable, -1}
                 : digest::Path{Sha1Code::kShaExtensions, Crc32Code::kCarrylessMultiply,
                                arg == 2 ? digest::kThreadsFrom : -1};
    if (digest::usePath(path)) return true;
    state.SkipWithError("this machine lacks the path");
    return false;
}

template <typename Hash>
void BM_Hash(benchmark::State& state) {
    if (!usePathOf(state)) return;
    const std::vector<std::uint8_t>& bytes = buffer();
    Hash hash;
    std::uint8_t digest[Hash::kDigestSize];
    for (auto _ : state) {
        hash.update(bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    hash.finish(digest);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Hash<digest::Crc32>)->Name("BM_Crc32")->Arg(0)->Arg(1);
BENCHMARK(BM_Hash<digest::Md5>)->Name("BM_Md5")->Arg(0);
BENCHMARK(BM_Hash<digest::Sha1>)->Name("BM_Sha1")->Arg(0)->Arg(1);

// The image's SHA-1 and its data SHA-1, fed together: bytes of each.
void BM_TwoSha1sTogether(benchmark::State& state) {
    if (!usePathOf(state)) return;
    const std::vector<std::uint8_t>& bytes = buffer();
    digest::Sha1 first, second;
    for (auto _ : state) {
        digest::Sha1::updateBoth(first, second, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    std::uint8_t digest[20];
    first.finish(digest);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_TwoSha1sTogether)->Arg(0)->Arg(1);

// CRC-32, MD5 and SHA-1 twice (the image's and its data's), as Digests
// takes an image of 1.25 MiB in windows of 16 KiB: the work of the hasher
// per byte, on one thread (Arg 0, 1) or on the workers (Arg 2).
void BM_AllFourDigests(benchmark::State& state) {
    if (!usePathOf(state)) return;
    const std::vector<std::uint8_t>& bytes = buffer();
    static digest::Digests digests;
    constexpr int kWindows = 80;
    std::uint8_t crc32[4], md5[16], sha1[20], dataSha1[20];
    for (auto _ : state) {
        digests.begin(kWindows * static_cast<std::int64_t>(bytes.size()), 27);
        for (int k = 0; k < kWindows; ++k) digests.update(bytes.data(), bytes.size());
        digests.finish(crc32, md5, sha1, dataSha1);
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(state.iterations() * kWindows *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_AllFourDigests)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

// Arg: 1 to hash every image while its tracks are listed, 0 to list only.
void BM_ListSixtyFourImages(benchmark::State& state) {
    static const std::string path = scratchFile("sixty-four.d88", sixtyFourImageFile());
    const bool hash = state.range(0) != 0;
    static D88Reader reader;
    static D88Reader::SectorRecord records[256];
    static d88list::ImageHasher hasher;
    std::int64_t fileSize = 0;
    for (auto _ : state) {
        if (!reader.open(path.c_str())) state.SkipWithError("cannot open");
        fileSize = reader.getFileSize();
        for (std::int32_t image = 0; image < reader.getImageCount(); ++image) {
            reader.selectImage(image);
            if (hash) hasher.begin(reader);
            for (std::int32_t t = 0; t < d88::kTrackCount; ++t) {
                D88Reader::TrackEnd end;
                benchmark::DoNotOptimize(reader.listSectors(t, records, 256, &end));
            }
            d88list::ImageHashes hashes;
            if (hash && !hasher.finish(hashes)) state.SkipWithError("cannot hash");
            benchmark::DoNotOptimize(hashes);
        }
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}
BENCHMARK(BM_ListSixtyFourImages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
