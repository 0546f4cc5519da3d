// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelma {

/// A file that could not be read or written, and why, for the window to show.
struct FileProblem {
    QString path;
    QString reason;
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

/// Decodes every payload of the log at `path` into `store` as one run. On a problem the
/// store may hold part of a run: callers that must keep their frames read into a copy.
std::optional<FileProblem> ReadLogFile(const QString& path, FrameStore& store);

/// The info file's path: the log's path up to the last "." of its file-name part, then
/// ".info"; a file name without a "." keeps its whole name.
QString InfoPath(const QString& logPath);

/// The three CR LF-ended lines every info file holds.
QByteArray InfoFileContents();

/// Writes `bytes` to `path` whole, or leaves whatever was there: never half a file.
std::optional<FileProblem> WriteWholeFile(const QString& path, const QByteArray& bytes);

/// Writes the info file at `infoPath` whole, or leaves whatever was there.
std::optional<FileProblem> WriteInfoFile(const QString& infoPath);

/// Writes the info file of the log at `logPath`, unless that would replace the log itself
/// (a log named "pass.info" is its own info file).
std::optional<FileProblem> WriteInfoFileBeside(const QString& logPath);

}  // namespace kelma
