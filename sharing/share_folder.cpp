// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace kelma {

QString DefaultShareFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("sharing"));
}

}  // namespace kelma
