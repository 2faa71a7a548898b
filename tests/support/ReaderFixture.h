// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A test fixture for the reader's operations: a scratch directory, a reader,
// and a destination buffer filled with guard bytes before each call, so that
// a test sees both what an operation wrote and that it wrote nothing more.
#pragma once

#include <string>

#include "TestSupport.h"
#include "d88/D88Reader.h"

class ReaderFixture : public ::testing::Test {
  protected:
    static constexpr std::uint8_t kGuard = 0xEE;

    // Writes `bytes` as the D88 file, opens it and selects image 0.
    void openImage(const Bytes& bytes) {
        ASSERT_TRUE(reader.open(dir.put("disk.d88", bytes).c_str()));
        ASSERT_TRUE(reader.selectImage(0));
    }

    // A destination of `room` guard bytes, for the next call.
    std::uint8_t* guarded(std::size_t room) {
        dest.assign(room, kGuard);
        return dest.data();
    }

    Bytes destBytes(std::size_t from, std::size_t count) const {
        return Bytes(dest.begin() + static_cast<std::ptrdiff_t>(from),
                     dest.begin() + static_cast<std::ptrdiff_t>(from + count));
    }

    // True when every byte of the destination from `from` on is a guard byte.
    bool untouchedFrom(std::size_t from) const {
        for (std::size_t i = from; i < dest.size(); ++i) {
            if (dest[i] != kGuard) return false;
        }
        return true;
    }

    TempDir dir;
    D88Reader reader;
    Bytes dest;
};
