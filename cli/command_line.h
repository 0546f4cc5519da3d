// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_submission.h"

namespace kelma::cli {

/// kelma4-decode as a whole: reads the options, runs the decoder on standard output and
/// returns the exit status. Without `makeSubmission` the run cannot share its frames.
int RunCommandLine(int argc, char** argv, const SubmissionMaker& makeSubmission = {});

}  // namespace kelma::cli
