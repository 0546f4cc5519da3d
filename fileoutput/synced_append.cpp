// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "synced_append.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelma {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void SyncFolderOf(const QString& path) {
    const int folder = open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

}  // namespace

std::optional<QString> AppendSynced(const QString& path, const QByteArray& bytes, int mode) {
    const int descriptor =
        open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return SystemReason(errno);
    }
    // A record written in part is taken back, or the next would run into it.
    struct stat before {};
    fstat(descriptor, &before);
    const auto fail = [&](int error) {
        if (ftruncate(descriptor, before.st_size) == 0) {
            fsync(descriptor);
        }
        close(descriptor);
        return SystemReason(error);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.constData() + written,
                                    static_cast<std::size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return fail(count < 0 ? errno : ENOSPC);
        }
        written += count;
    }
    // On the disk before it counts as kept: a power cut must not take it.
    if (fsync(descriptor) != 0) {
        return fail(errno);
    }
    close(descriptor);
    if (before.st_size == 0) {
        SyncFolderOf(path);
    }
    return std::nullopt;
}

}  // namespace kelma
