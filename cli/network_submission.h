// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_submission.h"

#include <memory>

namespace kelma::cli {

/// The submission a request asks for, through Qt Network: the frames queued in the window's
/// queue on disk as they are decoded and sent once the decoding is done, or with
/// `dryRun` the requests printed on standard output. Reads the station settings the window
/// saved for what the request leaves out.
std::unique_ptr<FrameSubmission> MakeNetworkSubmission(const SubmitRequest& request);

}  // namespace kelma::cli

/// The sharing module's one entry, as `SharingModuleMaker` finds it.
extern "C" kelma::cli::FrameSubmission* KelmaMakeSubmission(
    const kelma::cli::SubmitRequest& request);
