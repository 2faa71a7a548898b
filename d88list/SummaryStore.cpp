// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "SummaryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace d88list {

namespace {

// The path of the folder being searched, and of its entry being looked at:
// room for the longest path of any system.
constexpr std::size_t kMaxSearchPath = 3 * 32768;
// One buffer serves the whole search: search() appends an entry's name, recurses with the longer
// length, then cuts the path back to its own. Two searches can therefore not run at once.
char searchPath[kMaxSearchPath];

// Changes the ASCII letters alone, whatever the locale, so the other bytes of a UTF-8 name pass
// through as they are.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names of one folder being sorted, and the store to add them to.
struct Listing {
    SummaryStore* store;
    catalog::GrowingArray<char>* names;
    // The offset in `names` of each entry's kind byte: an offset stays good when the array moves
    // as it grows, where a pointer would not.
    catalog::GrowingArray<std::size_t>* order;
    std::size_t namesFrom;
    // Set by visitEntry when a name could not be kept, so that search() can tell this from an
    // error of listFolder itself.
    bool full;
};

}  // namespace

const char* summaryReasonText(int error) {
    switch (error) {
        case kFolderTooDeep:
            return "folders nested too deep";
        case kStoreFull:
            return "too many files and images for one summary";
        case kNoMemory:
            return "out of memory";
        default:
            // The text may lie in a buffer that a later strerror call overwrites, so use it before
            // asking for another.
            return std::strerror(error);
    }
}

bool isD88Name(const char* name) {
    const std::size_t length = std::strlen(name);
    // At least one character must stand before the dot: "a.d88" has five and passes, ".d88" has
    // four and does not.
    if (length < 5 || name[length - 4] != '.') return false;
    char extension[4] = {lowered(name[length - 3]), lowered(name[length - 2]),
                         lowered(name[length - 1]), '\0'};
    for (const char* known : {"d88", "d77", "d68", "88d"}) {
        if (std::strcmp(extension, known) == 0) return true;
    }
    return false;
}

// Once one file is refused, storing_ stays false and every later one is refused too, even if it
// were short enough to fit. What is kept is thus the beginning of the list, without gaps.
bool SummaryStore::addFile(const char* path, std::size_t length, int error) {
    if (!storing_) return false;
    const int full =
        files_.size() >= kMaxSummaryFiles || paths_.size() + length + 1 > kMaxSummaryPathBytes
            ? kStoreFull
            : 0;
    // Both arrays get their room before either is changed, so a failure leaves no file without its
    // path.
    if (full != 0 || !files_.reserveMore(1) || !paths_.reserveMore(length + 1)) {
        filesLeftOut_ = full != 0 ? full : kNoMemory;
        storing_ = false;
        return false;
    }
    files_.push({paths_.size(), error});
    paths_.append(path, length);
    paths_.push('\0');
    return true;
}

bool SummaryStore::add(const char* path) {
    const std::size_t length = std::strlen(path);
    if (!isFolder(path)) return addFile(path, length, 0);
    // Leaves room for the path, its zero and at least one byte more, which search() needs to put a
    // separator after it.
    if (length + 1 >= kMaxSearchPath) return addFile(path, length, ENAMETOOLONG);
    std::memcpy(searchPath, path, length + 1);
    return search(length, 0);
}

bool SummaryStore::visitEntry(void* context, const char* name, EntryKind kind) {
    Listing& listing = *static_cast<Listing*>(context);
    if (kind == EntryKind::kOther || (kind == EntryKind::kFile && !isD88Name(name))) return true;
    const std::size_t length = std::strlen(name);
    catalog::GrowingArray<char>& names = *listing.names;
    // The kind goes first, so that the name after it is the sorted text.
    if (names.size() + length + 2 > kMaxSummaryPathBytes || !names.reserveMore(length + 2) ||
        !listing.order->push(names.size())) {
        listing.full = true;
        return false;
    }
    names.push(kind == EntryKind::kFolder ? 'd' : 'f');
    names.append(name, length);
    names.push('\0');
    return true;
}

bool SummaryStore::search(std::size_t length, int depth) {
    // The folder named by the caller has depth 0, so depths 0 to 127 are searched and a folder at
    // 128 is kept with this reason instead.
    if (depth >= kMaxFolderDepth) return addFile(searchPath, length, kFolderTooDeep);
    // names_ and order_ work as stacks: this folder's entries lie above these marks, its
    // subfolders' above those, and each call truncates back to its marks before it returns.
    const std::size_t namesFrom = names_.size();
    const std::size_t orderFrom = order_.size();
    Listing listing{this, &names_, &order_, namesFrom, false};
    const int error = listFolder(searchPath, &SummaryStore::visitEntry, &listing);
    bool going = true;
    if (listing.full) {
        filesLeftOut_ = kNoMemory;
        storing_ = false;
        going = false;
    } else if (error != 0) {
        // The error's line comes first; the entries that were found before the error are still
        // sorted and added after it.
        going = addFile(searchPath, length, error);
    }
    // Byte order of the names: that of their code points in UTF-8.
    const char* names = names_.data();
    // Comparing from a + 1 skips the kind byte, so files and folders mix in one order instead of
    // standing in two blocks.
    std::sort(order_.data() + orderFrom, order_.data() + order_.size(),
              [names](std::size_t a, std::size_t b) {
                  return std::strcmp(names + a + 1, names + b + 1) < 0;
              });
    const bool separated =
        length > 0 && (searchPath[length - 1] == kFolderSeparator || searchPath[length - 1] == '/');
    // "disks" has length 5, so names go to offset 6, after a separator. "disks/" has length 6 and
    // they go to 6 as well: the separator written below at offset 6 is then overwritten by the
    // name.
    const std::size_t base = separated ? length : length + 1;
    for (std::size_t k = orderFrom; going && k < order_.size(); ++k) {
        // names_ may move as a subfolder adds its names: read it afresh.
        const char* entry = names_.data() + order_[k];
        const std::size_t nameLength = std::strlen(entry + 1);
        if (base + nameLength + 1 > kMaxSearchPath) {
            going = addFile(searchPath, length, ENAMETOOLONG);
            continue;
        }
        searchPath[length] = kFolderSeparator;
        std::memcpy(searchPath + base, entry + 1, nameLength + 1);
        if (entry[0] == 'd') {
            going = search(base + nameLength, depth + 1);
        } else {
            going = addFile(searchPath, base + nameLength, 0);
        }
        // Cuts the path back to this folder, since an error on the next entry is reported with
        // searchPath as it stands.
        searchPath[length] = '\0';
    }
    searchPath[length] = '\0';
    names_.truncate(namesFrom);
    order_.truncate(orderFrom);
    return going;
}

bool SummaryStore::keepImage(std::uint32_t file, std::int32_t image, const std::uint8_t* sha1,
                             const std::uint8_t* dataSha1) {
    if (images_.size() >= kMaxSummaryImages || !images_.reserveMore(1)) {
        imagesLeftOut_ = true;
        return false;
    }
    Image kept;
    std::memcpy(kept.dataSha1, dataSha1, sizeof kept.dataSha1);
    std::memcpy(kept.sha1, sha1, sizeof kept.sha1);
    kept.member = {file, image};
    images_.push(kept);
    return true;
}

// Sorting images_ brings equal data together, so one pass finds the groups as ranges.
void SummaryStore::decideGroups() {
    Image* images = images_.data();
    const std::size_t count = images_.size();
    // The images of one data SHA-1 together, each in the order it came.
    std::sort(images, images + count, [](const Image& a, const Image& b) {
        const int data = std::memcmp(a.dataSha1, b.dataSha1, sizeof a.dataSha1);
        if (data != 0) return data < 0;
        if (a.member.file != b.member.file) return a.member.file < b.member.file;
        return a.member.image < b.member.image;
    });
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        bool otherHeader = false;
        while (end < count && std::memcmp(images[end].dataSha1, images[first].dataSha1,
                                          sizeof images->dataSha1) == 0) {
            // Comparing with the first image is enough: if all equal it they are all one, and if
            // one differs the group counts.
            otherHeader = otherHeader || std::memcmp(images[end].sha1, images[first].sha1,
                                                     sizeof images->sha1) != 0;
            ++end;
        }
        if (otherHeader && !groups_.push({first, end - first})) imagesLeftOut_ = true;
        first = end;
    }
    // The groups in the order of their first images.
    std::sort(groups_.data(), groups_.data() + groups_.size(),
              [images](const Group& a, const Group& b) {
                  const Member& x = images[a.first].member;
                  const Member& y = images[b.first].member;
                  return x.file != y.file ? x.file < y.file : x.image < y.image;
              });
    // members_ takes the order of the sorted images_, so a group's `first` is valid in both.
    // Without the members no group could be shown, so the groups are dropped.
    if (!members_.reserveMore(count)) {
        imagesLeftOut_ = true;
        groups_.truncate(0);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) members_.push(images[k].member);
}

const SummaryStore::Member* SummaryStore::group(std::size_t index, std::size_t& count) const {
    count = groups_[index].count;
    return members_.data() + groups_[index].first;
}

}  // namespace d88list
