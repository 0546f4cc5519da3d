// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "file_stamp.h"

#include <sys/stat.h>

namespace kelma::cli {

namespace {

// Only a regular file gets a stamp. The nanoseconds are kept beside the seconds so that two writes
// within the same second can still be told apart.
std::optional<FileStamp> StampOfStatus(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::uint64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec),
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> StampOf(int fd) {
    struct stat status {};
    // A failed fstat gives no stamp, just as a pipe or terminal does.
    return fstat(fd, &status) == 0 ? StampOfStatus(status) : std::nullopt;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? StampOfStatus(status) : std::nullopt;
}

bool ChangedSince(const std::optional<FileStamp>& before, int fd) {
    // If `fd` can no longer be stamped, the empty result differs from `before`, so that counts as
    // a change too.
    return before && StampOf(fd) != before;
}

}  // namespace kelma::cli
