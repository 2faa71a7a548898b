// The d88list program: the exact listing of a small multi-image file, and its
// errors.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

RunResult d88list(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(d88listPath(), args, dir);
}

TEST(D88ListToolTest, ListsEveryImageAndTrack) {
    TempDir dir;
    const Bytes file = concat({
        D88ImageBuilder()
            .name("ALPHA")
            .mediaType(0x20)
            .track(3, {sector(1, 1, 9, 0, 1)})
            .track(0, {sector(0, 0, 1, 1, 2), sector(0, 0, 2, 1, 2)})
            .build(),
        // A name that would clear the screen, and a media type of 0xFF. A
        // space, '~' and bytes from 0x80 on are shown as they are.
        D88ImageBuilder().name("A \x1f\x1b[2J\x7f~\x80").mediaType(0xFF).build(),
        D88ImageBuilder()
            .name("\x83\x74\x83\x40")
            .track(163, {sector(255, 255, 255, 255, 1, 16)})
            .build(),
    });
    const RunResult result = d88list({dir.put("disk.d88", file)}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "images: 3\n"
              "image 0: name \"ALPHA\", media type 0x20\n"
              "  track 0: 0 0 1 1, 0 0 2 1\n"
              "  track 3: 1 1 9 0\n"
              "image 1: name \"A \\x1F\\x1B[2J\\x7F~\x80\", media type 0xFF\n"
              "image 2: name \"\x83\x74\x83\x40\", media type 0x00\n"
              "  track 163: 255 255 255 255\n");
}

// Names in Japanese and outside the Japanese code page open, and the
// messages show them in UTF-8, on Windows too.
TEST(D88ListToolTest, FilesOpenWhateverTheirNamesAndShowInUtf8) {
    TempDir dir;
    for (const std::string name : {"ゲーム.d88", "ディスク イメージ（１）.d88", "디스크💾.d88"}) {
        SCOPED_TRACE(name);
        const RunResult listed = d88list({dir.put(name, standardDisk(1).build())}, dir.path());
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out.rfind("images: 1\nimage 0: name \"STANDARD 2D\"", 0), 0u);
        const std::string missing = dir.file("missing " + name);
        const RunResult refused = d88list({missing}, dir.path());
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "d88list: cannot open " + missing + ": " + std::strerror(ENOENT) + "\n");
    }
}

TEST(D88ListToolTest, EndlessTrackIsCutAtTheListingBuffer) {
    // 1100 headers that all claim a count of 0: no header ends the listing.
    std::vector<SectorRecord> endless(1100, sector(7, 0, 1, 0, 0, 0));
    TempDir dir;
    const RunResult result =
        d88list({dir.put("disk.d88", D88ImageBuilder().track(2, endless).build())}, dir.path());
    EXPECT_EQ(result.status, 0);
    std::string expected = "images: 1\nimage 0: name \"\", media type 0x00\n  track 2:";
    for (int i = 0; i < 1024; ++i) expected += i == 0 ? " 7 0 1 0" : ", 7 0 1 0";
    EXPECT_EQ(result.out, expected + ", ...\n");
}

TEST(D88ListToolTest, UsageErrorsAndFilesWithoutImages) {
    TempDir dir;
    const std::string empty = dir.put("empty.d88", {});
    for (const auto& args : {std::vector<std::string>{}, {empty, empty}}) {
        const RunResult result = d88list(args, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Usage: d88list [d88file]\n");
    }

    // Control bytes in the path are escaped as in names. The reason is the
    // system's: Windows takes a control byte in a name as an invalid
    // argument, and a directory as a denied access.
    const bool windows = crlfTextStreams();
    const RunResult missing = d88list({"no \x1f\x1b]~\x7f\xc3\xa9.d88"}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "d88list: cannot open no \\x1F\\x1B]~\\x7F\xc3\xa9.d88: " +
                               std::string(std::strerror(windows ? EINVAL : ENOENT)) + "\n");

    const RunResult directory = d88list({dir.path()}, dir.path());
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "d88list: cannot open " + dir.path() + ": " +
                                 std::strerror(windows ? EACCES : EISDIR) + "\n");

    const RunResult version = d88list({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "d88list " QUORBEL_VERSION "\n");

    const RunResult none = d88list({empty}, dir.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "images: 0\n");
    EXPECT_EQ(none.err, "");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        all.push_back(text.substr(start, end - start));
    }
    return all;
}

// True when `line` shows no more than the good listing line `good` does: the
// same line, the same track line cut after one of its entries, or an image
// whose header could not be read.
bool showsOnlyWhatWasRead(const std::string& line, const std::string& good) {
    if (line == good) return true;
    if (good.rfind("image ", 0) == 0) {
        return line == good.substr(0, good.find(':') + 1) + " header no longer readable";
    }
    return good.rfind("  track ", 0) == 0 && good.rfind(line + ",", 0) == 0 && line.back() != ':';
}

// The lines come in the good listing's order, each showing no more than its
// good line; the image count may be lower where the chain's enumeration did
// not get to the end.
::testing::AssertionResult listsOnlyWhatWasRead(const std::string& listing,
                                                const std::vector<std::string>& goodLines) {
    const std::vector<std::string> got = lines(listing);
    if (got.empty() || got[0].rfind("images: ", 0) != 0 || got[0] > goodLines[0]) {
        return ::testing::AssertionFailure() << "no image count, or a higher one:\n" << listing;
    }
    std::size_t at = 1;
    for (std::size_t i = 1; i < got.size(); ++i, ++at) {
        while (at < goodLines.size() && !showsOnlyWhatWasRead(got[i], goodLines[at])) ++at;
        if (at == goodLines.size()) {
            return ::testing::AssertionFailure() << "not in the good listing: " << got[i] << "\n"
                                                 << listing;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every read of the D88 file fails in turn, at once or after delivering half
// of its bytes: the listing shows what could be read, never an entry made
// from bytes that were not, and ends with the error and exit status 1.
TEST(D88ListToolTest, ReadErrorsListWhatCouldBeReadThenReport) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const struct {
        const char* what;
        Bytes disk;
    } cases[] = {
        {"the standard disk", standardDisk().build()},
        {"a chain of two images", concat({standardDisk(3).build(), standardDisk(2).build()})},
        {"tracks that span two windows", standardDisk(4, 16).build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir.put("disk.d88", c.disk);
        const RunResult good = d88list({disk}, dir.path());
        ASSERT_EQ(good.status, 0);
        const std::vector<std::string> goodLines = lines(good.out);
        const long reads = preadCount(d88listPath(), {disk}, dir.path());
        ASSERT_GE(reads, 3);
        for (long call = 1; call <= reads; ++call) {
            for (const bool shortFirst : {false, true}) {
                SCOPED_TRACE("pread " + std::to_string(call) + (shortFirst ? ", short" : ""));
                const RunResult result =
                    runProgram(d88listPath(), {disk}, dir.path(), preadFault(call, shortFirst));
                EXPECT_EQ(result.status, 1);
                const std::string reason = std::string(": ") + std::strerror(EIO) + "\n";
                if (call == 1 && !shortFirst) {  // the first header could not be read
                    EXPECT_EQ(result.out, "");
                    EXPECT_EQ(result.err, "d88list: cannot open " + disk + reason);
                    continue;
                }
                EXPECT_EQ(result.err, "d88list: cannot read " + disk + reason);
                EXPECT_TRUE(listsOnlyWhatWasRead(result.out, goodLines));
            }
        }
    }
}

// The file is cut inside the second image's header before each read in
// turn. An image whose header is gone when its turn comes lists as such, the
// listing goes on, and a file that ends is no read error.
TEST(D88ListToolTest, FileThatShrinksWhileListedShowsHeadersNoLongerReadable) {
    if (preloadShim().empty())
        GTEST_SKIP() << "the preload library cannot run under sanitizers or a launcher";
    TempDir dir;
    const Bytes first = standardDisk(2).name("FIRST").build();
    const Bytes file = concat(
        {first, standardDisk(1).name("SECOND").build(), standardDisk(1).name("THIRD").build()});
    const std::string disk = dir.put("disk.d88", file);
    const std::vector<std::string> goodLines = lines(d88list({disk}, dir.path()).out);
    ASSERT_EQ(goodLines.size(), 1u + 5u + 3u + 3u);  // the count, then each image and its tracks
    std::string wanted = "images: 3\n";
    for (std::size_t i = 1; i < 6; ++i) wanted += goodLines[i] + "\n";
    wanted += "image 1: header no longer readable\nimage 2: header no longer readable\n";

    // Where the cut comes earlier, open meets a shorter chain; where it comes
    // later, the listing goes on with what the stream had already read.
    const long reads = preadCount(d88listPath(), {disk}, dir.path());
    ASSERT_GE(reads, 3);
    bool sawWanted = false;
    for (long call = 1; call <= reads; ++call) {
        SCOPED_TRACE("shrunk before pread " + std::to_string(call));
        const std::string path = dir.put("disk.d88", file);
        const RunResult result =
            runProgram(d88listPath(), {path}, dir.path(),
                       shrinkBeforePread(call, static_cast<long>(first.size()) + 100));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(listsOnlyWhatWasRead(result.out, goodLines));
        sawWanted = sawWanted || result.out == wanted;
    }
    EXPECT_TRUE(sawWanted);
}

TEST(D88ListToolTest, ListingThatCannotBeWrittenIsReported) {
    TempDir dir;
    RunOptions options;
    options.stdoutPath = "/dev/full";
    const RunResult result = runProgram(
        d88listPath(), {dir.put("disk.d88", standardDisk(2).build())}, dir.path(), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "d88list: cannot write the listing: " + std::string(std::strerror(ENOSPC)) + "\n");
}

}  // namespace
