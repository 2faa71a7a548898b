// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The names of the parts d88split writes: image N of NAME.EXT becomes
// NAME.N.EXT, in the directory given (the current one by default). A name
// without an extension (none, or a dot only at its start or its end) keeps
// all of itself as NAME and gets the extension d88: "disk" gives disk.0.d88.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d88split {

// Room for the longest path of a part: Windows' longest path in UTF-8.
constexpr std::size_t kMaxPartPath = 3 * 32768;

class PartNames {
  public:
    // Takes the input's path and the directory (null for the current one):
    // the part's name is made from the input's last path component, and
    // joined to the directory with the system's separator unless the
    // directory ends in one. False when a part's path would not fit.
    bool begin(const char* input, const char* directory);
    // The path of image `index`'s part, zero-terminated, in storage of this
    // object, valid until the next call.
    const char* part(std::int32_t index);

  private:
    char path_[kMaxPartPath];
    std::size_t prefixLength_ = 0;  // "DIRECTORY/NAME."
    // "EXT", into the input's path or a literal; null until begin, so that a
    // process's PartNames is all zero bytes: no room in a program's file.
    const char* extension_ = nullptr;
    std::size_t extensionLength_ = 0;
};

}  // namespace d88split
