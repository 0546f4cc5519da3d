// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "batch_decoder.h"
#include "export/frame_export.h"
#include "output_stream.h"
#include "progress_meter.h"

#include <cstdio>
#include <string>

namespace kelma::cli {

/// Decodes the recording at `path`. With `transcript` it writes each transmission as one
/// log line; otherwise one record of `format` per payload, with the line's start time and
/// the confidence of its least sure payload character. Lines are numbered as the transcript
/// numbers them, so a transcript saved as a log gives the same records.
InputResult DecodeRecording(const std::string& path, const audio::DecoderOptions& options,
                            bool transcript, ExportFormat format, OutputStream& output,
                            ProgressMeter& progress);

/// Copies a text input to the output as it is, for a transcript of mixed inputs.
InputResult CopyInput(std::FILE* input, OutputStream& output);

}  // namespace kelma::cli
