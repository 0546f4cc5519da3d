// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelma {

/// Appends `bytes` to the file at `path`, made with `mode` (less the umask) when there is
/// none, and returns once they are on the disk; a file that was empty has its name synced in
/// its folder too. Bytes written in part (a full disk) are taken back, so the file ends where
/// it did. The system's reason when they could not all be written.
std::optional<QString> AppendSynced(const QString& path, const QByteArray& bytes, int mode);

}  // namespace kelma
