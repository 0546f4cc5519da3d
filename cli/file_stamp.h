// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelma::cli {

/// What tells that a regular file is still the one it was: the same file (a new one saved
/// under its name is another), of the same size, last modified at the same time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the file open as `fd`, or of the file at `path`; none for anything but a
/// regular file, whose bytes cannot be read again.
std::optional<FileStamp> StampOf(int fd);
std::optional<FileStamp> StampOf(const std::string& path);

/// Whether the file open as `fd` is no longer what `before` stamped. An input without a
/// stamp never changes.
bool ChangedSince(const std::optional<FileStamp>& before, int fd);

}  // namespace kelma::cli
