// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "piece_starts.h"

#include "batch_decoder.h"
#include "loginput/fast_log_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kelma::cli {

namespace {

/// A file is cut into pieces of no less than this, so that each piece's start-up is small
/// against its decoding.
constexpr std::uint64_t SmallestPiece = 16ULL << 20;

/// The offset just after the first line feed at or after `from`, or none.
std::optional<std::uint64_t> AfterLineFeed(int fd, std::uint64_t from, std::uint64_t size) {
    std::array<char, 1 << 16> block{};
    while (from < size) {
        const ssize_t count = ::pread(fd, block.data(), block.size(), static_cast<off_t>(from));
        if (count <= 0) {
            return std::nullopt;
        }
        const auto* lf = static_cast<const char*>(
            std::memchr(block.data(), '\n', static_cast<std::size_t>(count)));
        if (lf != nullptr) {
            return from + static_cast<std::uint64_t>(lf - block.data()) + 1;
        }
        from += static_cast<std::uint64_t>(count);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint64_t> PieceStarts(const std::string& path, std::size_t pieces) {
    std::vector<std::uint64_t> starts{0};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return starts;
    }
    const std::optional<std::uint64_t> size = RegularFileSize(fd);
    unsigned char first[3] = {};
    const ssize_t count = size ? ::pread(fd, first, sizeof first, 0) : -1;
    if (count > 0 && MayCutLog({first, static_cast<std::size_t>(count)})) {
        pieces = std::min<std::size_t>(pieces, static_cast<std::size_t>(*size / SmallestPiece));
        for (std::size_t i = 1; i < pieces; ++i) {
            const auto start = AfterLineFeed(fd, *size / pieces * i, *size);
            if (start && *start > starts.back() && *start < *size) {
                starts.push_back(*start);
            }
        }
    }
    ::close(fd);
    return starts;
}

}  // namespace kelma::cli
