// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_start.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelma::cli {

inline constexpr int ExitAllShared = 0;
/// The run stopped short of handing every frame to the telemetry network: some wait in the
/// queue on disk, or the server refused them.
inline constexpr int ExitNotAllShared = 4;

/// What --submit and --submit-dry-run ask for, as given on the command line. An empty field
/// is taken from the station settings the window saved.
struct SubmitRequest {
    std::string server;
    bool dryRun = false;
    std::string callSign;
    std::string locator;
    std::optional<int> catalogueNumber;
    double answerSeconds = 30;
};

/// Hands the frames of a run to a telemetry network, or prints the requests it would send.
/// Kept apart from the decoding, which needs no Qt: only a run that shares loads it.
class FrameSubmission {
  public:
    virtual ~FrameSubmission() = default;
    /// One frame as it is decoded, with the line as heard.
    virtual void Add(const std::string& line, audio::UnixMilliseconds utc) = 0;
    /// Sends or prints what was added, tells the user on standard error how it went and
    /// returns the exit status of that part of the run.
    virtual int Finish() = 0;
};

/// Makes the submission the request asks for, or tells on standard error why it cannot and
/// gives nothing.
using SubmissionMaker =
    std::function<std::unique_ptr<FrameSubmission>(const SubmitRequest& request)>;

}  // namespace kelma::cli
