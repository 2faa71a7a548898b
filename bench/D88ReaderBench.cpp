// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Google Benchmark for the reader: open, sector lookups at both ends of a
// track, the tool's three runs, and a track listing.
#include <benchmark/benchmark.h>

#include "BenchDisks.h"
#include "d88/D88Reader.h"

namespace {

// The static writes the file once per process, however often the benchmarks that share it are run.
const std::string& standardPath() {
    static const std::string path = scratchFile("standard.d88", standardDiskFile());
    return path;
}

void BM_OpenOneImage(benchmark::State& state) {
    D88Reader reader;
    for (auto _ : state) benchmark::DoNotOptimize(reader.open(standardPath().c_str()));
    // Read after the loop, so it tells what the last open found.
    state.counters["images"] = reader.getImageCount();
}
BENCHMARK(BM_OpenOneImage);

void BM_OpenSixtyFourImages(benchmark::State& state) {
    // The library may call this function several times while it settles the number of iterations;
    // the static keeps the large file from being built again each time.
    static const std::string path = scratchFile("sixty-four.d88", sixtyFourImageFile());
    D88Reader reader;
    for (auto _ : state) benchmark::DoNotOptimize(reader.open(path.c_str()));
    state.counters["images"] = reader.getImageCount();
}
BENCHMARK(BM_OpenSixtyFourImages);

// Args: sectors on the track, and whether the wanted sector is the last one.
void BM_ReadSector(benchmark::State& state) {
    const int sectors = static_cast<int>(state.range(0));
    const int n = sectors == 5 ? 3 : sectors == 26 ? 1 : 0;  // 1024, 256 and 128 bytes
    // The path depends on the argument, so it cannot be a static: the file is written on each
    // call, ahead of the timed loop.
    const std::string path =
        scratchFile("track-" + std::to_string(sectors) + ".d88", singleTrackFile(sectors, n));
    D88Reader reader;
    // After SkipWithError the loop below makes no passes, so no return is needed here.
    if (!reader.open(path.c_str()) || !reader.selectImage(0)) state.SkipWithError("cannot open");
    const int r = state.range(1) != 0 ? sectors : 1;
    std::uint8_t data[1024];
    for (auto _ : state) {
        // A full read returns the sector's size, 128 << n: 1024 for n = 3. Anything else stops the
        // benchmark, so that a failed lookup is not timed as a fast one.
        if (reader.readSector(0, 0, 0, r, n, data, sizeof data) != 128 << n) {
            state.SkipWithError("sector not read");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (128 << n));
}
// The product of both lists: three track lengths, each with the first and the last sector, six
// runs in all.
BENCHMARK(BM_ReadSector)->ArgNames({"sectors", "last"})->ArgsProduct({{5, 26, 255}, {0, 1}});

void BM_ToolRuns(benchmark::State& state) {
    D88Reader reader;
    if (!reader.open(standardPath().c_str()) || !reader.selectImage(0))
        state.SkipWithError("cannot open");
    // The standard disk has R 1 to 5 on each side.
    reader.setSectorRange(1, 5);
    // Room for twelve sectors of 1024 bytes, the length of the longest run.
    static std::uint8_t buffer[12288];
    for (auto _ : state) {
        for (const ToolRun& run : toolRuns()) {
            benchmark::DoNotOptimize(
                reader.readSectors(run.trackIndex, run.c, run.h, run.r, 3, buffer, run.length));
        }
        benchmark::ClobberMemory();
    }
    // The three runs cut 12 + 4 + 12 = 28 sectors of 1024 bytes in one pass.
    state.SetBytesProcessed(state.iterations() * 28 * 1024);
}
BENCHMARK(BM_ToolRuns);

void BM_ListSectorIds(benchmark::State& state) {
    const int sectors = static_cast<int>(state.range(0));
    const std::string path =
        scratchFile("list-" + std::to_string(sectors) + ".d88", singleTrackFile(sectors, 0));
    D88Reader reader;
    if (!reader.open(path.c_str()) || !reader.selectImage(0)) state.SkipWithError("cannot open");
    // An ID takes four bytes, so the longest track here fills 4 * 255 = 1020 of these 1024.
    std::uint8_t ids[4 * 256];
    for (auto _ : state) {
        // The byte count proves the listing complete: 104 for 26 sectors.
        if (reader.listSectorIds(0, ids, sizeof ids) != 4 * sectors) {
            state.SkipWithError("track not listed in full");
            break;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ListSectorIds)->Arg(26)->Arg(255);

}  // namespace

BENCHMARK_MAIN();
