// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/set_aside_frames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelma {

QString SetAsideFramesPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("share-refused.txt"));
}

std::optional<FileProblem> SetAsideFrame(const QString& folder, int status,
                                         const QByteArray& body) {
    QFile file(SetAsideFramesPath(folder));
    // As for the queue: a file the program names itself must not land somewhere else.
    if (QFileInfo(file.fileName()).isSymLink()) {
        return FileProblem{file.fileName(), QCoreApplication::translate(
                                                "kelma::SetAsideFrame",
                                                "It is a symbolic link, which is not followed")};
    }
    // Appended rather than rewritten whole: a cut leaves at most this line half written,
    // and every earlier one as it was.
    const QByteArray line = QByteArray::number(status) + ' ' + body + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush()) {
        return FileProblem{file.fileName(), file.errorString()};
    }
    return std::nullopt;
}

}  // namespace kelma
