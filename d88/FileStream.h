// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A read-only file stream with a fixed window of its own. The D88 reader seeks
// to a track and walks its sector records with small reads and forward skips;
// the window turns those into one positional read of the file per load, and a
// seek costs no system call at all. A failed read of the file is kept, apart
// from the end of the file, until the stream is opened again or it is
// cleared.
//
// The file's length is asked for once, at open, and every later judgement
// takes that figure: the stream reads nothing at or past it, and a read that
// delivers fewer bytes below it has failed (kFileShrank), whatever the
// system said of it. Where the system cannot tell the length, each read is
// judged by its own result: an error is an error, a short read without one
// is the end of the file.
#pragma once

#include <cstdint>
#include <cstring>

#include "SystemFile.h"

namespace d88 {

// Told of a run of `count` bytes (1 or more) at `offset` that the file has
// just delivered; `bytes` is valid only during the call.
using ReadObserver = void (*)(void* context, std::int64_t offset, const std::uint8_t* bytes,
                              std::int32_t count);

class FileStream {
  public:
    // Bytes held by the window: a track of five 1024-byte sectors, and the
    // tracks beside it, are scanned in one read.
    static constexpr std::int32_t kWindowSize = 16384;
    // Positions beyond this are never asked for by a D88 file (an image
    // offset plus a track offset stays below 2^32); it keeps every sum far
    // from overflow.
    static constexpr std::int64_t kMaxPosition = std::int64_t{1} << 40;
    // The reason given for a read that the file delivered short below the
    // length it had at open: it has grown shorter since. Not an errno value.
    static constexpr int kFileShrank = -2;
    // A load limit that limits nothing.
    static constexpr std::int64_t kNoLimit = INT64_MAX;
    // The most loads that keepLoads keeps: a window for each track of an
    // image, and some over.
    static constexpr int kMaxKeptLoads = 256;

    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens `path` for binary reading, clears the error and asks for the
    // file's length. False when the file cannot be opened; the stream is
    // then closed and error() tells why. A length the system cannot tell
    // does not fail the open: length() is then -1 and lengthError() says why.
    bool open(const char* path);
    // Closes the file if one is open. Safe to call at any time. The error
    // stays, so that the reason of a failed open can still be asked for.
    void close();
    // From now on the stream is the `span` bytes of the file from `base`
    // (both 0 or more, counted in the part the stream already is): every
    // offset counts from `base`, nothing at or past `span` is read, and
    // length() is the bytes the file holds of the span (-1 where the file's
    // length is unknown). The position goes back to 0, the window is
    // emptied and the kept loads are forgotten (keepLoads again to keep). open and close make the
    // stream the whole file again. False, changing nothing, when no file is open or the part would
    // reach past 2^40.
    bool narrow(std::int64_t base, std::int64_t span);
    bool isOpen() const { return file_.isOpen(); }

    // Moves the read position to `offset` bytes from the start of the file.
    // No system call is made here; false for a negative offset or one far
    // beyond any D88 file (2^40).
    bool seekTo(std::int64_t offset) {
        if (offset < 0 || offset > kMaxPosition) return false;
        position_ = offset;
        pastLongSkip_ = false;
        return true;
    }
    // The read position: where the next read starts.
    std::int64_t position() const { return position_; }
    // Moves the read position `count` bytes forward (0 or more), also past the
    // end of the file. After a skip of a window or more, the next load takes
    // only the bytes asked for: records that large leave nothing in a window
    // but their own data, which a walk passes over.
    bool skip(std::int64_t count) {
        if (count < 0) return false;
        if (!seekTo(position_ + (count > kMaxPosition ? kMaxPosition + 1 : count))) return false;
        pastLongSkip_ = count >= kWindowSize;
        return true;
    }
    // Copies up to `count` bytes from the read position to `dest` and moves
    // the position past them. Returns the number of bytes the file delivered:
    // fewer than `count` at the end of the file, after a failed read, or when
    // the position is out of reach. `dest` beyond the result is not touched.
    std::int32_t read(std::uint8_t* dest, std::int32_t count) {
        // Most reads are sector headers inside the window: a plain copy,
        // which the compiler makes of a fixed size where `count` is one.
        const std::int64_t inWindow = position_ - windowStart_;
        if (inWindow >= 0 && count > 0 && inWindow + count <= windowLength_) {
            std::memcpy(dest, window_ + inWindow, static_cast<std::size_t>(count));
            position_ += count;
            return count;
        }
        return readBeyondWindow(dest, count);
    }
    // Reads `count` bytes at `offset` straight into `dest` and leaves the
    // read position after them. Meant for records read once, far apart (the
    // disk headers of a chain): they are served from the window when it holds
    // them, otherwise read directly and the window is kept; only an empty
    // window is loaded from `offset` on. Returns the number of bytes
    // delivered, as read does.
    std::int32_t readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count);

    // Reads `count` bytes at `offset` straight from the file into `dest`,
    // leaving the window, the read position, lastReadFailed and the observer
    // alone. Returns the number of bytes delivered, fewer than `count` at the
    // end of the file (0 past 2^40); -1 when the read failed (kept as the
    // error), the stream is closed or `offset` is negative.
    std::int32_t readDirect(std::int64_t offset, std::uint8_t* dest, std::int32_t count);

    // From now on the window is loaded no further than `limit` (a file
    // position), or than the bytes a read asks for where they reach past it;
    // kNoLimit lifts it. A walk that must not read past a point sets it.
    void limitLoads(std::int64_t limit) { loadLimit_ = limit; }
    // From now on each load takes only the bytes that the read asks for
    // (true), as after a long skip, or fills the window (false, as at open).
    // A walk that wants the headers alone, and none of the data between
    // them, sets it.
    void loadOnlyWhatIsAsked(bool only) { onlyAsked_ = only; }

    // Loads kept for later: from now on the stream copies the bytes its
    // window holds, and each window load it makes after (not the loads of
    // only what was asked), into `store`, while the whole load fits in its
    // `capacity` bytes and fewer than kMaxKeptLoads are kept. A later load
    // that starts inside a kept one takes its bytes from there instead of
    // reading them again; the observer is told of them as of a read. What
    // was kept before is forgotten; a null store keeps and serves nothing.
    // The store must live as long as it is served: until keepLoads again or
    // open. Meant for a caller that looks at a few places first (d88list's
    // cuts) and then walks the whole file in order.
    void keepLoads(std::uint8_t* store, std::int32_t capacity);
    // Keeps no further loads; those kept are still served.
    void stopKeeping() { keeping_ = false; }
    // True while the stream keeps its loads and has room for another window.
    bool hasRoomToKeep() const {
        return keeping_ && keptCount_ < kMaxKeptLoads && storeCapacity_ - storeUsed_ >= kWindowSize;
    }
    // The bytes served from kept loads since open: told to the observer,
    // but not read.
    std::int64_t bytesServedAgain() const { return servedAgain_; }

    // From now on `observer` is told, with `context`, of every run of bytes
    // that the stream reads from the file; at once it is told of the
    // `heldCount` bytes at `held` (when not null), which the caller keeps
    // from a read at `heldOffset`, then of those the window holds, which the
    // stream serves without reading them again. A null observer tells no
    // one. Reads made by the observer itself are never reported to it.
    void setObserver(ReadObserver observer, void* context, std::int64_t heldOffset = 0,
                     const std::uint8_t* held = nullptr, std::int32_t heldCount = 0);

    // 0 while every read of the file since open (or clearError) delivered
    // what the file holds; otherwise the errno value of the first one that
    // failed, or of the failed open.
    int error() const { return error_; }
    void clearError() { error_ = 0; }
    // True when the stream's own last read of the file failed: after a read
    // that came up short, this tells a read error from the end of the file.
    // Reads made by readDirect (and so by the observer) leave it alone.
    bool lastReadFailed() const { return lastReadFailed_; }
    // The file's length as the system gave it at open; -1 when closed or
    // when the system could not tell, lengthError() then giving the reason.
    std::int64_t length() const { return length_; }
    int lengthError() const { return lengthError_; }
    // Whether the file holds at least `end` bytes (1 or more).
    enum class Holds { kYes, kNo, kReadFailed };
    // Known from the window where it reaches that far, otherwise from the
    // length. Where the length is unknown, the byte before `end` is read
    // (and reported) to tell: kReadFailed when that read fails.
    Holds holdsUpTo(std::int64_t end);
    // True when `path` names the open file (SystemFile::isSameFile).
    bool isSameFile(const char* path) const { return file_.isSameFile(path); }
    // True when `identity` is the open file's (SystemFile::isSameFile).
    bool isSameFile(const FileIdentity& identity) const { return file_.isSameFile(identity); }

  private:
    std::int32_t readBeyondWindow(std::uint8_t* dest, std::int32_t count);
    // Which reads readFile makes: the stream's own are reported to the
    // observer and decide lastReadFailed; those of readDirect do neither.
    enum class Read { kOwn, kDirect };
    std::int32_t readFile(std::int64_t offset, std::uint8_t* dest, std::int32_t count, Read read,
                          bool& failed);
    // Tells the observer of a run of bytes, unless it is already being told.
    void notify(std::int64_t offset, const std::uint8_t* bytes, std::int32_t count);

    // The window's bytes into the store, when there is room: keepLoads.
    void keepWindow();
    // How many bytes at `offset`, at most `count`, a kept load holds; they
    // go to `dest`.
    std::int32_t servedFromKept(std::int64_t offset, std::uint8_t* dest, std::int32_t count) const;

    // A load kept in the store: `count` bytes of the file at `offset`, at
    // `at` in the store.
    struct KeptLoad {
        std::int64_t offset;
        std::int32_t at, count;
    };

    SystemFile file_;
    std::int64_t position_ = 0;  // the read position; the file itself has none
    std::int64_t windowStart_ = 0;
    std::int32_t windowLength_ = 0;
    std::int64_t loadLimit_ = kNoLimit;
    bool pastLongSkip_ = false;     // the last move was a skip of a window or more
    bool onlyAsked_ = false;        // every load takes only the bytes asked for
    std::int64_t length_ = -1;      // as the system gave it at open (of the part
                                    // that narrow made); -1: unknown
    std::int64_t base_ = 0;         // where offset 0 lies in the file
    std::int64_t span_ = kNoLimit;  // no offset at or past it is read
    int lengthError_ = 0;           // why it is unknown
    int error_ = 0;
    bool lastReadFailed_ = false;
    ReadObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
    bool notifying_ = false;  // inside the observer: its own reads go unreported
    std::uint8_t* store_ = nullptr;
    std::int32_t storeCapacity_ = 0;
    std::int32_t storeUsed_ = 0;
    bool keeping_ = false;
    int keptCount_ = 0;
    std::int64_t servedAgain_ = 0;
    KeptLoad kept_[kMaxKeptLoads];  // only those below keptCount_ are ever read
    // Only bytes below windowLength_ are ever read. Aligned to a cache line,
    // so that copies out of it (a sector's data, most of all) run at full speed.
    alignas(64) std::uint8_t window_[kWindowSize];
};

}  // namespace d88
