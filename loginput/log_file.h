// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "fileoutput/file_problem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kelma {

/// Told the bytes read so far and the log's size after every block; returns whether to go on.
using LogReadProgress = std::function<bool(std::uint64_t bytesRead, std::uint64_t size)>;

/// When the lines of a log's frames began, in milliseconds since 1970-01-01T00:00:00Z, by
/// line number: a saved transcript gives each in a comment line just before it.
using LineUtcTimes = std::map<std::int64_t, std::int64_t>;

/// Decodes every payload of the log at `path` into `store` as one run, and into `utcTimes`,
/// when given, the UTC times of the kept frames' lines that the log gives. On a problem, or
/// when `progress` stops the reading, the store may hold part of a run: callers that must
/// keep their frames read into a copy.
std::optional<FileProblem> ReadLogFile(const QString& path, FrameStore& store,
                                       const LogReadProgress& progress = {},
                                       LineUtcTimes* utcTimes = nullptr);

/// The info file's path: the log's path up to the last "." of its file-name part, then
/// ".info"; a file name without a "." keeps its whole name.
QString InfoPath(const QString& logPath);

/// The three CR LF-ended lines every info file holds.
QByteArray InfoFileContents();

/// Writes the info file at `infoPath` whole, or leaves whatever was there. It is only ever
/// a plain file: a link at `infoPath`, dangling or not, is left alone and reported.
std::optional<FileProblem> WriteInfoFile(const QString& infoPath);

/// Writes the info file of the log at `logPath`, unless that would replace the log itself
/// (a log named "pass.info" is its own info file).
std::optional<FileProblem> WriteInfoFileBeside(const QString& logPath);

}  // namespace kelma
