// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing as a library: listFile renders into memory through an
// Output that writes to a sink function, as a front end without a console
// (the web page) calls it, and gives the very bytes that d88list prints.
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SystemReads.h"
#include "TestSupport.h"
#include "d88list/Facts.h"
#include "d88list/Listing.h"
#include "d88list/Output.h"

namespace {

void append(void* context, const char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

TEST(D88ListCoreTest, ListsIntoMemoryWhatTheProgramPrints) {
    TempDir dir;
    const std::string disk =
        dir.put("disk.d88", standardDisk(40, 5, {{24, 0, 3}}, {{4, 0, 4}}).build());
    const struct {
        d88list::View view;
        const char* option;
    } views[] = {{d88list::View::kText, nullptr},
                 {d88list::View::kJson, "--json"},
                 {d88list::View::kMap, "--map"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.option == nullptr ? "text" : v.option);
        static D88Reader reader;
        ASSERT_TRUE(reader.open(disk.c_str()));
        std::string listed, errors;
        d88list::Output out(append, &listed);
        d88list::Output err(append, &errors);
        EXPECT_TRUE(d88list::listFile(reader, disk.c_str(), v.view, out, err));
        out.flush();
        err.flush();
        EXPECT_EQ(out.error(), 0);
        EXPECT_EQ(out.count(), listed.size());
        EXPECT_EQ(errors, "");
        reader.close();

        std::vector<std::string> args = {disk};
        if (v.option != nullptr) args.insert(args.begin(), v.option);
        const RunResult printed = runProgram(d88listPath(), args, dir.path());
        ASSERT_EQ(printed.status, 0);
        EXPECT_EQ(listed, printed.out);
    }
}

// One image whose 164 tracks each start at their own record of one chain
// of `records` records of 64 KiB, none of whose counts ends a walk.
Bytes chainedTracks(int records) {
    std::vector<SectorRecord> chain;
    for (int k = 0; k < records; ++k) {
        chain.push_back(sector(static_cast<std::uint8_t>(k / 10), 0,
                               static_cast<std::uint8_t>(k % 10 + 1), 3, 0, 65535));
    }
    D88ImageBuilder image;
    image.track(0, chain);
    for (int t = 1; t < 164; ++t) {
        image.trackOffset(t, static_cast<std::uint32_t>(688 + t * (16 + 65535)));
    }
    return image.build();
}

void countBytes(void* context, std::int64_t, const std::uint8_t*, std::int32_t count) {
    *static_cast<std::int64_t*>(context) += count;
}

// A track's walk reads records only up to where the next track starts (or
// the image ends), never on past it to learn where to stop: walked whole,
// the chain is read less than once, where walks of 1024 records from each
// track's start read it some twenty times. The whole listing, its hashes
// and quorbel's runs included, stays within 3 times the file plus 1 MiB.
TEST(D88ListCoreTest, ChainedTracksAreReadUpToTheNextTrackOnly) {
    TempDir dir;
    const Bytes file = chainedTracks(180);
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    const std::string disk = dir.put("chain.d88", file);
    static D88Reader reader;
    ASSERT_TRUE(reader.open(disk.c_str()));
    static d88list::FileFacts facts;
    d88list::gatherFile(reader, disk.c_str(), facts);
    static d88list::ImageFacts image;
    d88list::gatherImage(reader, facts, 0, image);
    ASSERT_TRUE(image.readable);
    std::int64_t delivered = 0;
    reader.setReadObserver(&countBytes, &delivered);
    delivered = 0;  // what the reader held before the walks
    d88list::ImageTracks tracks(reader, facts, image);
    d88list::TrackFacts track;
    int walked = 0;
    while (tracks.next(track)) {
        SCOPED_TRACE(track.index);
        const bool last = track.index == 163;
        EXPECT_EQ(track.count, last ? 180 - 163 : 1);
        EXPECT_EQ(track.end, last ? d88list::TrackEnd::kImageEnd : d88list::TrackEnd::kNextTrack);
        ++walked;
    }
    reader.setReadObserver(nullptr, nullptr);
    EXPECT_EQ(walked, 164);
    EXPECT_LE(delivered, size);
    EXPECT_EQ(reader.getFileError(), 0);
    reader.close();

    if (!system_reads::available()) return;
    system_reads::Mender mender;
    ASSERT_TRUE(reader.open(disk.c_str()));
    system_reads::mend();
    std::string listed, errors;
    d88list::Output out(append, &listed);
    d88list::Output err(append, &errors);
    EXPECT_TRUE(d88list::listFile(reader, disk.c_str(), d88list::View::kText, out, err));
    EXPECT_LE(system_reads::bytesDelivered(), 3 * size + 1024 * 1024);
    reader.close();
}

// The selection of image 0 that the cuts make reads its header again when
// the stream no longer holds it: a read that fails there makes each cut's
// reason a read error, never "no image".
TEST(D88ListCoreTest, ASelectionWhoseHeaderReadFailsIsAReadError) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    static D88Reader reader;
    ASSERT_TRUE(reader.open(disk.c_str()));
    static d88list::FileFacts facts;
    d88list::gatherFile(reader, disk.c_str(), facts);
    // A track far from the file's start takes the stream's window there.
    D88Reader::SectorRecord records[8];
    ASSERT_EQ(reader.listSectors(70, records, 8, nullptr), 5);
    system_reads::failFrom(0, EIO);
    static d88list::CutFacts cuts[d88list::kCutCount];
    d88list::Layout layout;
    int fileError = 0;
    d88list::gatherCuts(reader, facts, cuts, layout, fileError);
    EXPECT_EQ(fileError, EIO);
    for (const d88list::CutFacts& cut : cuts) {
        SCOPED_TRACE(cut.entry->fileName);
        EXPECT_EQ(cut.reason, d88list::StopReason::kReadError);
        EXPECT_FALSE(cut.written);
    }
    reader.close();
}

// A read that fails inside a track ends that track with the read error, in
// the facts and in each view: the text says so, the map marks the track,
// the JSON gives "read error"; never the file's end. The medium gives way
// inside the second header of track 10.
TEST(D88ListCoreTest, ATrackWhoseReadFailedSaysSoInEveryView) {
    if (!system_reads::available()) GTEST_SKIP() << "the reads are watched on Linux only";
    system_reads::Mender mender;
    TempDir dir;
    const std::string disk = dir.put("disk.d88", standardDisk().build());
    const std::int64_t track10 = 688 + 10 * 5 * (16 + 1024);
    const std::int64_t failAt = track10 + 16 + 1024 + 8;
    static D88Reader reader;
    auto listed = [&](d88list::View view) {
        EXPECT_TRUE(reader.open(disk.c_str()));
        system_reads::failFrom(failAt, EIO);
        std::string text, errors;
        d88list::Output out(append, &text);
        d88list::Output err(append, &errors);
        EXPECT_FALSE(d88list::listFile(reader, disk.c_str(), view, out, err));
        out.flush();
        err.flush();
        EXPECT_EQ(errors, "d88list: cannot read " + disk + ": " + std::strerror(EIO) + "\n");
        reader.close();
        system_reads::mend();
        return text;
    };
    const std::string text = listed(d88list::View::kText);
    EXPECT_NE(text.find("\n  track 10 at offset " + std::to_string(track10) +
                        ": 5 0 1 3 (a read of the file failed here)\n"),
              std::string::npos)
        << text;
    const std::string map = listed(d88list::View::kMap);
    EXPECT_NE(map.find("\n    4.1 .....\n    5.0 .!\n"), std::string::npos) << map;
    const nlohmann::json json = nlohmann::json::parse(listed(d88list::View::kJson), nullptr, false);
    ASSERT_TRUE(json.is_object());
    const nlohmann::json& track = json["images"][0]["tracks"][10];
    EXPECT_EQ(track["index"], 10);
    EXPECT_EQ(track["end"], "read error");
    EXPECT_EQ(track["sectors"].size(), 1u);
}

}  // namespace
