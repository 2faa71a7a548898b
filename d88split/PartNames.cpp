// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "PartNames.h"

#include <cstring>

namespace d88split {

namespace {

// The extension a part gets where the input's name has none.
constexpr char kDefaultExtension[] = "d88";
// Room for ".N." with N up to 63, and more.
constexpr std::size_t kIndexRoom = 16;

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool endsComponent(char c) {
    return c == '/' || c == '\\' || c == ':';  // C:disk.d88 names disk.d88 on drive C
}
#else
constexpr char kSeparator = '/';
bool endsComponent(char c) {
    return c == '/';
}
#endif

}  // namespace

bool PartNames::begin(const char* input, const char* directory) {
    const char* name = input;
    for (const char* at = input; *at != '\0'; ++at) {
        if (endsComponent(*at)) name = at + 1;
    }
    const std::size_t nameLength = std::strlen(name);
    // The last dot, where it is neither the name's first character nor its last.
    const char* dot = std::strrchr(name, '.');
    const bool hasExtension = dot != nullptr && dot != name && dot[1] != '\0';
    const std::size_t stemLength = hasExtension ? static_cast<std::size_t>(dot - name) : nameLength;
    extension_ = hasExtension ? dot + 1 : kDefaultExtension;
    extensionLength_ = std::strlen(extension_);

    std::size_t directoryLength = 0;
    bool separator = false;
    if (directory != nullptr) {
        directoryLength = std::strlen(directory);
        separator = directoryLength > 0 && !endsComponent(directory[directoryLength - 1]);
    }
    const std::size_t prefix = directoryLength + (separator ? 1 : 0) + stemLength + 1;
    if (prefix + kIndexRoom + extensionLength_ + 1 > sizeof path_) return false;
    if (directoryLength > 0) std::memcpy(path_, directory, directoryLength);
    if (separator) path_[directoryLength] = kSeparator;
    std::memcpy(path_ + prefix - 1 - stemLength, name, stemLength);
    path_[prefix - 1] = '.';
    prefixLength_ = prefix;
    return true;
}

const char* PartNames::part(std::int32_t index) {
    // The number's digits by hand: the page, which names parts too, carries
    // no printf.
    char digits[12];
    int count = 0;
    std::uint32_t value = index < 0 ? 0 : static_cast<std::uint32_t>(index);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* at = path_ + prefixLength_;
    while (count > 0) *at++ = digits[--count];
    *at++ = '.';
    std::memcpy(at, extension_, extensionLength_);
    at[extensionLength_] = '\0';
    return path_;
}

}  // namespace d88split
