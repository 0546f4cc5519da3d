// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "file_problem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelma {

/// What a symbolic link at the path written means.
enum class LinkHandling {
    /// The file the link names is replaced, as the user who chose the path would expect.
    WriteThrough,
    /// Nothing is written: a file the program names itself must not land somewhere else.
    Refuse,
};

/// Writes `bytes` to `path` whole, or leaves whatever was there: the bytes go to a new file
/// in the same folder, which replaces the old one only once every byte reached the disk.
/// Only a regular file is ever replaced; a folder, FIFO or device at `path` is refused. The
/// reason of a failure is the system's own ("No space left on device").
std::optional<FileProblem> WriteWholeFile(const QString& path, const QByteArray& bytes,
                                          LinkHandling links = LinkHandling::WriteThrough);

/// Whether two paths name one file, through links and hard links alike.
bool IsSameFile(const QString& first, const QString& second);

}  // namespace kelma
