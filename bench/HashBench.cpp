// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Google Benchmark for the image hashes: the throughput of CRC-32, MD5 and
// SHA-1 over a buffer in memory, all four digests of an image as the hasher
// takes them, and the walk of every track of the 64-image file (about
// 80 MB) with and without the hasher watching.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDisks.h"
#include "d88/D88Reader.h"
#include "d88list/ImageHashes.h"
#include "digest/Crc32.h"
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

template <typename Hash>
void BM_Hash(benchmark::State& state) {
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
BENCHMARK(BM_Hash<digest::Crc32>)->Name("BM_Crc32");
BENCHMARK(BM_Hash<digest::Md5>)->Name("BM_Md5");
BENCHMARK(BM_Hash<digest::Sha1>)->Name("BM_Sha1");

// CRC-32, MD5 and SHA-1 twice (the image's and its data's): the work of the
// hasher per byte.
void BM_AllFourDigests(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = buffer();
    digest::Crc32 crc;
    digest::Md5 md5;
    digest::Sha1 sha1, dataSha1;
    for (auto _ : state) {
        crc.update(bytes.data(), bytes.size());
        md5.update(bytes.data(), bytes.size());
        sha1.update(bytes.data(), bytes.size());
        dataSha1.update(bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    std::uint8_t digest[20];
    md5.finish(digest);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_AllFourDigests);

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
