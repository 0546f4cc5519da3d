// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelma::cli {

/// Where to cut a file into up to `pieces` pieces, each starting after a line feed. Only
/// a log read on the fast path from its first byte is cut, so that every piece reads alike.
std::vector<std::uint64_t> PieceStarts(const std::string& path, std::size_t pieces);

}  // namespace kelma::cli
