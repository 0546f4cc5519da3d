// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

namespace kelma::cli {

/// kelma4-decode as a whole: reads the options, runs the decoder on standard output and
/// returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace kelma::cli
