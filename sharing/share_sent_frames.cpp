// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_sent_frames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <unistd.h>

namespace kelma {
namespace {

/// One line a frame: the hash of the fields that make it the frame it is, so that the file
/// stays small and holds no station's details.
QByteArray KeyOf(const QByteArray& body) {
    const QUrlQuery fields(QString::fromLatin1(body));
    QByteArray identity;
    for (const char* name : {"noradID", "source", "timestamp", "frame"}) {
        identity += fields.queryItemValue(QString::fromLatin1(name), QUrl::FullyEncoded).toLatin1();
        identity += '&';
    }
    return QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex();
}

}  // namespace

SentFrames::SentFrames(const QString& folder)
    : m_path(QDir(folder).filePath(QStringLiteral("share-sent.txt"))) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            m_keys.insert(line);
        }
    }
}

bool SentFrames::Contains(const QByteArray& body) const {
    return m_keys.contains(KeyOf(body));
}

std::optional<FileProblem> SentFrames::Add(const QByteArray& body) {
    const QByteArray key = KeyOf(body);
    QFile file(m_path);
    // Appended: a crash cuts at most the line being written, which then matches no frame.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(key + '\n') < 0 ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        return FileProblem{m_path, file.errorString()};
    }
    m_keys.insert(key);
    return std::nullopt;
}

}  // namespace kelma
