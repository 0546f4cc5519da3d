// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "fileoutput/file_problem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelma {

/// Keeps a frame the server refused in the folder's file of refused frames
/// (`SetAsideFramesPath`), one a line as "<HTTP status> <body>", after those already there.
std::optional<FileProblem> SetAsideFrame(const QString& folder, const QByteArray& body,
                                         int httpStatus);

}  // namespace kelma
