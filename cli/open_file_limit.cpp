// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "open_file_limit.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>

namespace kelma::cli {

namespace {

constexpr std::size_t FilesPerJob = 2;

/// Descriptors kept free for the run itself: the signal watch, the file being cut into
/// pieces, the libraries' own.
constexpr std::size_t Reserve = 8;

/// The files the process holds open, as its descriptor folder lists them; the three
/// standard ones where that cannot be read.
std::size_t OpenFiles() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 3;
    }
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(folder);
    return count > 0 ? count - 1 : 0;  // less the folder's own descriptor
}

}  // namespace

std::size_t JobsWithinOpenFileLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::max<std::size_t>(wanted, 1);
    }
    const std::size_t used = OpenFiles() + Reserve;
    const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t room = allowed > used ? (allowed - used) / FilesPerJob : 0;
    return std::clamp<std::size_t>(room, 1, std::max<std::size_t>(wanted, 1));
}

}  // namespace kelma::cli
