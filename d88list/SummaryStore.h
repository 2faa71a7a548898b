// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// What d88list --summary keeps of its whole input: the files to list, found
// in the folders before the first is read (so that the progress knows the
// total), each folder's names while it is sorted, and two hashes of each
// image, for the groups of the same data under other headers at the end.
//
// This is the one place where d88list --summary allocates, and where its
// memory grows with its input: about the paths' bytes, and 48 bytes an
// image. Growth doubles (catalog::GrowingArray) and stops at the limits
// below, which are far beyond any collection; past them the store says so
// and keeps no more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Folders.h"
#include "catalog/GrowingArray.h"
#include "digest/Sha1.h"

namespace d88list {

// The files found, and the images whose hashes are kept.
constexpr std::size_t kMaxSummaryFiles = 4000000;
constexpr std::size_t kMaxSummaryImages = 4000000;
// The bytes of the files' paths, and of a folder's names being sorted.
constexpr std::size_t kMaxSummaryPathBytes = std::size_t{1} << 30;
// Folders inside folders, as deep as a search goes.
constexpr int kMaxFolderDepth = 128;

// The reasons of a folder that is not searched, beside errno values.
constexpr int kFolderTooDeep = -100;  // nested more than kMaxFolderDepth deep
constexpr int kStoreFull = -101;      // the store's limits are reached
constexpr int kNoMemory = -102;       // the system gave no more memory
// The text of an errno value or of one of the reasons above.
const char* summaryReasonText(int error);

// True for a name that ends in .d88, .d77, .d68 or .88d, in any case.
bool isD88Name(const char* name);

class SummaryStore {
  public:
    // Adds `path` as named on the command line: a folder is searched, every
    // file below it with a D88 name taken in the byte order of the names
    // (UTF-8), one folder's entries at a time; anything else is taken as a
    // file to list, whatever its name. A folder that cannot be read is kept
    // as a file with its reason. False when the store is full: the rest
    // are left out.
    bool add(const char* path);

    std::size_t fileCount() const { return files_.size(); }
    const char* file(std::size_t index) const { return paths_.data() + files_[index].path; }
    // Why the folder at `file(index)` could not be searched; 0 for a file.
    int fileError(std::size_t index) const { return files_[index].error; }
    // Why the store stopped taking files, or 0.
    int filesLeftOut() const { return filesLeftOut_; }

    // Keeps the hashes of image `image` of file `file`; false when full.
    bool keepImage(std::uint32_t file, std::int32_t image, const std::uint8_t* sha1,
                   const std::uint8_t* dataSha1);
    // True when an image's hashes could not be kept: the groups leave it out.
    bool imagesLeftOut() const { return imagesLeftOut_; }

    // One image of a group.
    struct Member {
        std::uint32_t file;
        std::int32_t image;
    };
    // Decides the groups: the images that share a data SHA-1 where their
    // SHA-1s are not all one, each group in the order of its images, the
    // groups in the order of their first. Call once, after every image.
    void decideGroups();
    std::size_t groupCount() const { return groups_.size(); }
    // The images of group `index`: `count` of them.
    const Member* group(std::size_t index, std::size_t& count) const;

  private:
    struct File {
        std::size_t path;  // of its zero-terminated path in paths_
        int error;
    };
    struct Image {
        std::uint8_t dataSha1[digest::Sha1::kDigestSize];
        std::uint8_t sha1[digest::Sha1::kDigestSize];
        Member member;
    };
    struct Group {
        std::size_t first, count;  // in images_
    };
    static bool visitEntry(void* context, const char* name, EntryKind kind);
    bool addFile(const char* path, std::size_t length, int error);
    // Searches the folder whose path is the first `length` bytes of the
    // search's path buffer.
    bool search(std::size_t length, int depth);

    catalog::GrowingArray<File> files_;
    catalog::GrowingArray<char> paths_;
    // The names of the folders being searched, one folder's after its
    // parent's: offsets into names_, sorted a folder at a time.
    catalog::GrowingArray<char> names_;
    catalog::GrowingArray<std::size_t> order_;
    catalog::GrowingArray<Image> images_;
    catalog::GrowingArray<Group> groups_;
    catalog::GrowingArray<Member> members_;
    int filesLeftOut_ = 0;
    bool imagesLeftOut_ = false;
    bool storing_ = true;  // false once a limit or the memory ran out
};

}  // namespace d88list
