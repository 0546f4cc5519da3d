// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_submission.h"

#include <string>

namespace kelma::cli {

/// What the sharing module exports: a new submission, or null (the reason told on standard
/// error). The caller owns it.
using MakeSubmissionFunction = FrameSubmission* (*)(const SubmitRequest& request);
inline constexpr char MakeSubmissionSymbol[] = "KelmaMakeSubmission";

/// Makes submissions through the sharing module at `relativePath` from the program's own
/// folder, loaded only when a run shares its frames: Qt and its libraries then stay out of
/// the start of every other run.
SubmissionMaker SharingModuleMaker(std::string relativePath);

}  // namespace kelma::cli
