// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "fileoutput/file_problem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelma {

/// The file beside the queue in `folder` that keeps the frames a server refused.
QString SetAsideFramesPath(const QString& folder);

/// Adds a frame the server refused with `status` to that file, one "<status> <body>" a line,
/// so that a station can look at it or send it by hand: sending it again unchanged would
/// only be refused again.
std::optional<FileProblem> SetAsideFrame(const QString& folder, int status, const QByteArray& body);

}  // namespace kelma
