// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "export/frame_export.h"
#include "recording_decoding.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelma::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitInputFailed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitOutputFailed = 3;

/// The fast path, or the general one alone: the reference that the fast path must match.
enum class DecodePath { Fast, General };

struct RunOptions {
    std::vector<std::string> files;  ///< "-" for standard input
    ExportFormat format = ExportFormat::Csv;
    unsigned jobs = 1;  ///< inputs, or pieces of one large input, decoded at once (fast path)
    DecodePath path = DecodePath::Fast;
    /// Lines that look like damaged beacon lines are told on standard error, with the reason.
    bool reportRejects = false;
    InputKind input = InputKind::Auto;
    /// The text read from recordings instead of their records; logs are copied as they are.
    bool transcript = false;
    audio::DecoderOptions recording{};  ///< what the user pinned of the signal
    /// When every recording began, as the user gave it; otherwise each recording's own
    /// stamp (in its name or metadata) gives its frames' UTC times.
    std::optional<audio::UnixMilliseconds> start = std::nullopt;
    /// Told each frame of a recording that has a UTC time. The inputs are then decoded one
    /// after another on this thread, so that the frames come in order and on one thread.
    FrameHandler onFrame{};
};

/// A whole run of the batch decoder: the records of every input, in the order given, on
/// `output`, and what went wrong on standard error. Returns the exit status.
int RunBatchDecoder(const RunOptions& options, std::FILE* output);

}  // namespace kelma::cli
