// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "export/frame_export.h"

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

/// What the inputs are taken as: recordings by their content, or all one kind.
enum class InputKind { Auto, Text, Audio };

struct RunOptions {
    std::vector<std::string> files;  ///< "-" for standard input
    ExportFormat format = ExportFormat::Csv;
    unsigned jobs = 1;  ///< inputs, or pieces of one large input, decoded at once (fast path)
    DecodePath path = DecodePath::Fast;
    /// Lines that look like damaged beacon lines are told on standard error, with the reason.
    bool reportRejects = false;
    InputKind inputKind = InputKind::Auto;
    /// Recordings give their text, one log line per transmission, instead of records.
    bool transcript = false;
    audio::DecoderOptions recording = {};  ///< the pitch and speed the user pinned
};

/// A whole run of the batch decoder: the records of every input, in the order given, on
/// `output`, and what went wrong on standard error. Returns the exit status.
int RunBatchDecoder(const RunOptions& options, std::FILE* output);

}  // namespace kelma::cli
