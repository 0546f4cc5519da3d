// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "recording_decoding.h"

#include <optional>
#include <string>
#include <vector>

namespace kelma::cli {

/// Why the frames of `files` cannot be shared, before any is decoded: a network takes only
/// frames with their UTC time, and a text log's frames have none, nor has a recording whose
/// start is neither given (`start`) nor in its name or metadata. Empty when they can be. A
/// file that cannot be read is left to the decoding to report.
std::string WhyFramesCannotBeShared(const std::vector<std::string>& files, InputKind kind,
                                    std::optional<audio::UnixMilliseconds> start);

}  // namespace kelma::cli
