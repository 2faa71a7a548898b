// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// SystemFile in the browser: a file is the bytes that the page's script
// placed in memory. A read copies them, and the bytes it delivers are
// counted; nothing can fail but a read of no file. There is no other file
// to compare with, so isSameFile is false, and the placed bytes have no
// identity.
#include "SystemFileWeb.h"

#include <cerrno>
#include <cstring>

#include "SystemFile.h"

namespace d88 {

namespace {

// The placed bytes; a SystemFile open on them has handle 0.
const std::uint8_t* placedBytes = nullptr;
std::int64_t placedSize = 0;
std::int64_t delivered = 0;

}  // namespace

void placeWebFile(const std::uint8_t* bytes, std::int64_t size) {
    placedBytes = bytes;
    placedSize = bytes != nullptr && size > 0 ? size : 0;
}

std::int64_t webFileBytesDelivered() {
    return delivered;
}

int SystemFile::open(const char* path) {
    close();
    if (path == nullptr || placedBytes == nullptr) return ENOENT;
    handle_ = 0;
    return 0;
}

std::int64_t SystemFile::length(int& error) const {
    if (isOpen()) return placedSize;
    error = EBADF;
    return -1;
}

bool identifyFile(std::intptr_t, FileIdentity&) {
    // The placed bytes are no file of the system's.
    return false;
}

bool SystemFile::isSameFile(const char*) const {
    // The page writes no file: its downloads are the browser's to save.
    return false;
}

void SystemFile::close() {
    handle_ = kNoHandle;
}

std::int32_t SystemFile::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                int& error) {
    if (!isOpen()) {
        error = EBADF;
        return 0;
    }
    if (offset < 0 || count < 0) {
        error = EINVAL;
        return 0;
    }
    if (offset >= placedSize) return 0;  // at or past the end of the file
    const std::int64_t left = placedSize - offset;
    const std::int32_t n = left < count ? static_cast<std::int32_t>(left) : count;
    std::memcpy(dest, placedBytes + offset, static_cast<std::size_t>(n));
    delivered += n;
    return n;
}

}  // namespace d88
