// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <vector>

namespace kelma::cli {

/// Tells on standard error, as cat does, each of `files` ("-" for standard input) that is
/// the regular file open as `outputFd`: records written there would overwrite the log
/// being read, or follow it for ever. Returns whether there was one.
bool ReportInputsThatAreTheOutput(const std::vector<std::string>& files, int outputFd);

}  // namespace kelma::cli
