// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/telemetry_frame.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelma {

/// One decoded payload with where it came from, as the export formats write it.
struct ExportedFrame {
    std::u16string_view file;  ///< "-" for standard input or pasted text
    std::int64_t line;         ///< 1-based line number in that input
    std::int64_t frame;        ///< 1-based payload number within that input
    std::u16string_view payload;
    const TelemetryFrame& values;
};

/// The CSV header line, LF included: file,line,frame,payload and the 22 item captions.
std::string CsvHeader();

/// Appends one CSV record (RFC 4180 quoting, LF line end).
void AppendCsvRecord(std::string& out, const ExportedFrame& frame);

/// Appends one JSON Lines object, LF included.
void AppendJsonLine(std::string& out, const ExportedFrame& frame);

/// Appends UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

}  // namespace kelma
