// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_set_aside.h"

#include "fileoutput/whole_file_writer.h"
#include "sharing/share_folder.h"

#include <QFile>

namespace kelma {

std::optional<FileProblem> SetAsideFrame(const QString& folder, const QByteArray& body,
                                         int httpStatus) {
    const QString path = SetAsideFramesPath(folder);
    QByteArray bytes;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return FileProblem{path, file.errorString()};
        }
        bytes = file.readAll();
    }
    // Written whole, as the queue is: a crash leaves the file as it was or with the frame.
    bytes += QByteArray::number(httpStatus) + ' ' + body + '\n';
    return WriteWholeFile(path, bytes, LinkHandling::Refuse);
}

}  // namespace kelma
