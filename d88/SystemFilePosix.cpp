// SystemFile on POSIX systems: open(2) and pread(2). The build defines
// _FILE_OFFSET_BITS=64, so that a 32-bit build reads past 2 GiB too.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "SystemFile.h"

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "file offsets must be 64 bits wide");

int SystemFile::open(const char* path) {
    close();
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno != 0 ? errno : EIO;
    handle_ = fd;
    return 0;
}

void SystemFile::close() {
    // Nothing was written through the descriptor, so its close has nothing to report.
    if (isOpen()) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
}

std::int32_t SystemFile::readAt(std::int64_t offset, std::uint8_t* dest, std::int32_t count,
                                int& error) {
    if (!isOpen()) {
        error = EBADF;
        return 0;
    }
    std::int32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(static_cast<int>(handle_), dest + done, static_cast<std::size_t>(count - done),
                    static_cast<off_t>(offset + done));
        if (n == 0) break;  // the end of the file
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno != 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::int32_t>(n);
    }
    return done;
}
