// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>

namespace kelma::cli {

/// Up to `wanted` jobs, as many as the process's limit of open files leaves room for beside
/// the files it holds open already: a job holds its input open and may hold a second file
/// (its payloads held on disk, or the audio library's own opening of a recording). At least
/// one.
std::size_t JobsWithinOpenFileLimit(std::size_t wanted);

}  // namespace kelma::cli
