// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <string>

namespace kelma::bench {

/// A synthetic beacon log of `lineCount` lines, the same for the same seed: beacon lines in
/// the spaced, mixed-case form a CW copy takes, lines with a lost or doubled group, and the
/// noise a copy picks up between beacons. CR LF line ends; about 38 bytes a line.
std::string GenerateLog(std::int64_t lineCount, std::uint64_t seed);

}  // namespace kelma::bench
