// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/telemetry_frame.h"
#include "double_text_cache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelma {

/// One decoded payload with where in its input it stood.
struct ExportedFrame {
    std::int64_t line;   ///< 1-based line number in the input
    std::int64_t frame;  ///< 1-based payload number within the input
    std::u16string_view payload;
    const TelemetryFrame& values;
    /// Seconds from the start of a recording at which the line began; none for text.
    std::optional<double> time = std::nullopt;
    /// The chance that the whole payload is right, 0 to 1; none for text.
    std::optional<double> confidence = std::nullopt;
    /// When the line began, in milliseconds since 1970-01-01T00:00:00Z; none when the input
    /// does not say when it was heard.
    std::optional<std::int64_t> utcMilliseconds = std::nullopt;
};

enum class ExportFormat { Csv, JsonLines };

/// The CSV header line, LF included: file,line,time,utc,frame,payload,confidence and the
/// item
/// columns of the catalogue.
std::string CsvHeader();

/// Writes the records of one input in one format: CSV (RFC 4180 quoting, LF line ends) or
/// JSON Lines, both UTF-8. The file column is the same on every record of an input, so it is
/// rendered once here rather than for each of what may be millions of records.
///
/// In CSV a file or payload that begins with = + - or @ is quoted with an apostrophe in
/// front, so that a spreadsheet shows it as text instead of evaluating it as a formula; the
/// lone "-" of standard input is no formula and stays as it is. JSON Lines keeps every text
/// exact.
class FrameExporter {
  public:
    /// `file` is the bytes of what the file column holds: a path, or "-" for standard input
    /// or a paste. Bytes that are not UTF-8 are written as `FileNameText` shows them.
    FrameExporter(ExportFormat format, std::string_view file);

    void Append(std::string& out, const ExportedFrame& frame);

    /// JSON Lines records end with a `station` field, {"callSign": ..., "locator": ...},
    /// each null when empty, unless both are; CSV has no column for it, its columns stay as
    /// documented.
    void SetStation(std::u16string_view callSign, std::u16string_view locator);

  private:
    void AppendValue(std::string& out, const TelemetryFrame& values, const TelemetryItem& item);

    ExportFormat m_format;
    DoubleTextCache m_analogTexts;
    std::string m_fileField;     ///< the file column, quoted for the format
    std::string m_stationField;  ///< JSON Lines only, with its comma
};

/// Appends UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

}  // namespace kelma
