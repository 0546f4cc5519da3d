// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "export/frame_export.h"
#include "output_stream.h"
#include "progress_meter.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kelma::cli {

enum class InputOutcome { Decoded, ReadFailed, WriteFailed };

struct InputResult {
    InputOutcome outcome;
    std::string reason;  ///< why reading or writing failed
};

/// The size of the file open as `fd` when it is a regular one: a pipe or terminal has none.
std::optional<std::uint64_t> RegularFileSize(int fd);

/// Writes every payload of one open input as records of `format`, with no limit on their
/// number. `name` is what the records' file column holds. With `reportRejects`, each line
/// that looks like a damaged beacon line is told on standard error.
InputResult DecodeInput(std::FILE* input, std::string_view name, ExportFormat format,
                        bool reportRejects, OutputStream& output, ProgressMeter& progress);

}  // namespace kelma::cli
