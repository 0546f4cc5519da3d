// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// Lines a listening hears, and the export's row for each, for the tests of a long listening.

#include "audio/transcribed_line.h"
#include "decoder/beacon_line.h"
#include "export/frame_export.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace kelma::ui {

/// Beacon line `k` of a long listening, told apart from the others by its first and its
/// hours items up to 255 lines; heard `10 * k` seconds in, each character three quarters sure.
inline audio::TranscribedLine LongListeningLine(int k) {
    audio::TranscribedLine line;
    line.text = QStringLiteral("QX7KVN KELMA %1 B4 1E 20 90 88 80 70 9 5 A %2 A")
                    .arg(k / 16, 2, 16, QLatin1Char('0'))
                    .arg(k % 16, 1, 16)
                    .toUpper()
                    .toStdString();
    line.confidence.assign(line.text.size(), 0.75);
    line.beacon = true;
    line.startSeconds = 10.0 * k;
    return line;
}

/// The export's CSV row, without its line end, for `heard` on line `line` of the paste box as
/// payload `number` of the run, decoded here on its own.
inline QByteArray ExportedHeardRow(const audio::TranscribedLine& heard, std::int64_t line,
                                   std::int64_t number, std::optional<std::int64_t> utc) {
    const std::u16string payload =
        NormaliseBeaconLine(QString::fromStdString(heard.text).toStdU16String());
    FrameExporter exporter(ExportFormat::Csv, "-");
    std::string row;
    exporter.Append(row, {line, number, payload, DecodeBeaconLine(payload), heard.startSeconds,
                          heard.PayloadConfidence(), utc});
    return QByteArray::fromStdString(row).chopped(1);
}

}  // namespace kelma::ui
