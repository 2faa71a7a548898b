// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The listing as a library: listFile renders into memory through an
// Output that writes to a sink function, as a front end without a console
// (the web page) calls it, and gives the very bytes that d88list prints.
#include <cerrno>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "d88list/Listing.h"
#include "d88list/Messages.h"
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

// The reasons of the messages: the system's words for an errno value, and
// words for what has no system code, never strerror(0)'s "Success".
TEST(D88ListCoreTest, ReasonsHaveWordsEvenWithoutASystemCode) {
    EXPECT_STREQ(d88list::reasonText(EIO), std::strerror(EIO));
    EXPECT_STREQ(d88list::reasonText(D88Reader::kNotAFile), "not a regular file or block device");
    EXPECT_STREQ(d88list::reasonText(0), "unknown error");
}

}  // namespace
