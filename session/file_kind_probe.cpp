// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "file_kind_probe.h"

#include "audio/recording_file.h"

#include <QFile>

#include <sys/stat.h>

namespace kelma {

FileKindProbe::FileKindProbe(QString path)
    : m_path(std::move(path)), m_job([this](JobControl&) { Probe(); }) {}

void FileKindProbe::Probe() {
    // Decided by the content, as the batch decoder does: a recording may have any name.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat status {};
    if (stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_kind = Kind::NoRegularFile;
        return;
    }
    m_kind = audio::ProbeFile(name.toStdString()) == audio::FileKind::Recording ? Kind::Recording
                                                                                : Kind::Log;
}

}  // namespace kelma
