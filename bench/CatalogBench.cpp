// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// Google Benchmark for the catalogue reader: the load of a software list of
// 50 MB, from memory and from a file, and of one of 150,000 disks; the same
// disks as an XML datafile and in the text format; and the lookup of an
// image's hashes in the loaded set. The catalogues are made here, in the
// shapes that the tests use.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDisks.h"
#include "CatalogFixtures.h"
#include "catalog/CatalogSet.h"

namespace {

// Titles of two disks each and their combined file, with names and
// descriptions as long as real ones: about 540 bytes of software list to a
// disk.
std::vector<FixtureSoftware> makeTitles(std::uint32_t count) {
    std::vector<FixtureSoftware> t;
    t.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::string title = "Title Number " + std::to_string(k) + " - The Long Subtitle";
        FixtureSoftware s;
        s.name = "title" + std::to_string(k);
        if (k % 3 == 1) s.cloneOf = "title" + std::to_string(k - 1);
        s.description = title;
        for (std::uint32_t disk = 0; disk < 2; ++disk) {
            const std::uint32_t seed = 2 * k + disk;
            const std::string id = disk == 0 ? "Disk A" : "Disk B";
            s.parts.push_back(
                {"flop" + std::to_string(disk + 1),
                 id,
                 {{title + " (" + id + ").d88", 348848, hex8(seed * 2654435761u), madeUpSha1(seed),
                   madeUpMd5(seed), k % 50 == 0 ? "baddump" : ""}}});
        }
        s.combined = {
            {title + ".d88", 697696, hex8(k * 40503u + 7), madeUpSha1(k + 1000000), "", ""}};
        t.push_back(s);
    }
    return t;
}

// The titles of a software list of 50 MB, and those of 150,000 disks.
constexpr std::uint32_t kFiftyMegabytes = 0;
constexpr std::uint32_t kDisks = 150000;

const std::vector<FixtureSoftware>& titles(std::uint32_t disks) {
    static const std::vector<FixtureSoftware> fifty = [] {
        const std::size_t sample = softwareListXml("pc8801_flop", "", makeTitles(1000)).size();
        return makeTitles(
            static_cast<std::uint32_t>(50000000.0 / (static_cast<double>(sample) / 1000.0)));
    }();
    static const std::vector<FixtureSoftware> many = makeTitles(kDisks / 2);
    return disks == kFiftyMegabytes ? fifty : many;
}

const std::string& softwareList(std::uint32_t disks) {
    static const std::string fifty =
        softwareListXml("pc8801_flop", "NEC PC-8801 disk images", titles(kFiftyMegabytes));
    static const std::string many =
        softwareListXml("pc8801_flop", "NEC PC-8801 disk images", titles(kDisks));
    return disks == kFiftyMegabytes ? fifty : many;
}

void loadText(benchmark::State& state, const std::string& text) {
    std::uint32_t entries = 0;
    for (auto _ : state) {
        catalog::CatalogSet set;
        catalog::CatalogError error;
        if (!set.loadBytes("bench", text.data(), text.size(), error)) {
            state.SkipWithError("the catalogue does not load");
            break;
        }
        entries = set.entryCount();
        benchmark::DoNotOptimize(set.entries());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["entries"] = entries;
}

// Arg: 0 for the list of 50 MB, or the number of disks.
void BM_LoadSoftwareList(benchmark::State& state) {
    loadText(state, softwareList(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_LoadSoftwareList)->Arg(kFiftyMegabytes)->Arg(kDisks)->Unit(benchmark::kMillisecond);

// From a file in the page cache: the read whole, then the same load.
void BM_LoadSoftwareListFile(benchmark::State& state) {
    const std::string& text = softwareList(kFiftyMegabytes);
    static const std::string path =
        scratchFile("softwarelist.xml", Bytes(text.begin(), text.end()));
    for (auto _ : state) {
        catalog::CatalogSet set;
        catalog::CatalogError error;
        if (!set.load(path.c_str(), error)) {
            state.SkipWithError("the catalogue does not load");
            break;
        }
        benchmark::DoNotOptimize(set.entries());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadSoftwareListFile)->Unit(benchmark::kMillisecond);

void BM_LoadDatafile(benchmark::State& state) {
    static const std::string text = datafileXml("NEC - PC-8801", titles(kDisks));
    loadText(state, text);
}
BENCHMARK(BM_LoadDatafile)->Unit(benchmark::kMillisecond);

void BM_LoadTextFormat(benchmark::State& state) {
    static const std::string text = clrmameproText("NEC - PC-8801", titles(kDisks));
    loadText(state, text);
}
BENCHMARK(BM_LoadTextFormat)->Unit(benchmark::kMillisecond);

// The lookup of a disk that the set holds, among its 225,000 entries (the
// combined files too).
void BM_LookUp(benchmark::State& state) {
    static catalog::CatalogSet set;
    if (set.entryCount() == 0) {
        catalog::CatalogError error;
        const std::string& text = softwareList(kDisks);
        if (!set.loadBytes("bench", text.data(), text.size(), error)) {
            state.SkipWithError("the catalogue does not load");
            return;
        }
    }
    std::uint32_t k = 0;
    for (auto _ : state) {
        const catalog::Entry& entry = set.entries()[(k++ * 7919u) % set.entryCount()];
        catalog::ImageDigests image{};
        image.size = entry.size;
        image.crc32 = entry.crc32;
        benchmark::DoNotOptimize(set.lookUp(image));
    }
}
BENCHMARK(BM_LookUp);

}  // namespace

BENCHMARK_MAIN();
