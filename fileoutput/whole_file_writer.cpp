// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "whole_file_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelma {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("kelma::WholeFileWriter", text);
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Where the bytes go in the end, or why they may not: a link is followed or refused as
/// asked, and only a regular file (or none yet) may be replaced.
std::optional<QString> Destination(const QByteArray& path, LinkHandling links,
                                   QByteArray& destination, struct stat& existing, bool& exists) {
    destination = path;
    struct stat entry {};
    if (lstat(path.constData(), &entry) != 0) {
        if (errno != ENOENT) {
            return SystemReason(errno);
        }
        exists = false;
        return std::nullopt;
    }
    if (S_ISLNK(entry.st_mode)) {
        if (links == LinkHandling::Refuse) {
            return Tr("It is a symbolic link, which is not followed");
        }
        char resolved[PATH_MAX];
        if (realpath(path.constData(), resolved) == nullptr) {
            return Tr("It is a symbolic link to a file that does not exist");
        }
        destination = resolved;
        if (stat(resolved, &entry) != 0) {
            return SystemReason(errno);
        }
    }
    if (S_ISDIR(entry.st_mode)) {
        return Tr("It is a folder, not a file");
    }
    if (!S_ISREG(entry.st_mode)) {
        // A FIFO would hold the window until something read it, and a device is no file
        // to replace.
        return Tr("It is not a regular file");
    }
    existing = entry;
    exists = true;
    return std::nullopt;
}

/// A new file beside `destination`, which no other program has open.
int CreateSibling(const QByteArray& destination, QByteArray& siblingPath, mode_t mode) {
    const qsizetype slash = destination.lastIndexOf('/');
    const QByteArray folder = destination.left(slash + 1);
    const QByteArray name = destination.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        siblingPath = folder + '.' + name + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int descriptor =
            open(siblingPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int descriptor, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(descriptor, next, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

}  // namespace

std::optional<FileProblem> WriteWholeFile(const QString& path, const QByteArray& bytes,
                                          LinkHandling links) {
    const auto problem = [&path](const QString& reason) {
        return std::optional<FileProblem>(FileProblem{path, reason});
    };
    QByteArray destination;
    struct stat existing {};
    bool exists = false;
    if (const auto refusal =
            Destination(QFile::encodeName(path), links, destination, existing, exists)) {
        return problem(*refusal);
    }
    // A new file gets the usual permissions less the umask; a replaced one keeps its own.
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    QByteArray siblingPath;
    const int descriptor = CreateSibling(destination, siblingPath, mode);
    if (descriptor < 0) {
        return problem(SystemReason(errno));
    }
    const auto giveUp = [&](int error) {
        close(descriptor);
        unlink(siblingPath.constData());
        return problem(SystemReason(error));
    };
    if (exists && fchmod(descriptor, mode) != 0) {
        return giveUp(errno);
    }
    // A full disk may show only at fsync or close, after every write seemed to succeed.
    if (!WriteAll(descriptor, bytes) || fsync(descriptor) != 0) {
        return giveUp(errno);
    }
    if (close(descriptor) != 0) {
        const int error = errno;
        unlink(siblingPath.constData());
        return problem(SystemReason(error));
    }
    if (rename(siblingPath.constData(), destination.constData()) != 0) {
        const int error = errno;
        unlink(siblingPath.constData());
        return problem(SystemReason(error));
    }
    return std::nullopt;
}

bool IsSameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    return stat(QFile::encodeName(first).constData(), &a) == 0 &&
           stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace kelma
