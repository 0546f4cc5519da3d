// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "export/frame_export.h"
#include "line_frame.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace kelma {

/// Who heard the frames, for the JSON Lines records; empty texts when not set.
struct LiveLogStation {
    QString callSign;
    QString locator;
};

class LiveLog;

/// A live log made ready to take frames, or the reason it may not be written.
struct LiveLogOpening {
    std::unique_ptr<LiveLog> log;
    QString problem;
};

/// The frames of a listening in a CSV or JSON Lines file, each record as the export writes it
/// and on the disk the moment its line is decoded: a crash or a power cut loses at most the
/// record being written. The same file opened again is appended to; a file whose first line
/// is not such a log's (other columns, other text) is never written.
class LiveLog {
  public:
    /// The log at `path`, CSV or JSON Lines by its suffix (.csv, .jsonl). A new or empty file
    /// gets the CSV header; a record that a crash left in part at its end is taken back.
    /// JSON Lines records carry `station` when its call sign or locator is set.
    static LiveLogOpening Open(const QString& path, const LiveLogStation& station);

    /// Appends the frames of one line, with `file` filling its column, as the export writes
    /// them; nothing for a line that held none. The system's reason when the disk did not
    /// take them, and then none of them is in the file.
    std::optional<QString> AppendLine(std::span<const LineFrame> frames, std::u16string_view file);

    const QString& Path() const { return m_path; }
    ExportFormat Format() const { return m_format; }
    /// The records appended since it was opened.
    int Count() const { return m_count; }

  private:
    LiveLog(QString path, ExportFormat format, const LiveLogStation& station);

    QString m_path;
    ExportFormat m_format;
    LiveLogStation m_station;
    int m_count = 0;
};

}  // namespace kelma
