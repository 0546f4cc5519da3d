// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "listening_journal.h"

#include "fileoutput/synced_append.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace kelma {

namespace {

const QString NamePrefix = QStringLiteral("listening-");
const QString NameSuffix = QStringLiteral(".log");
const QByteArray StartComment = QByteArrayLiteral("# listening began ");
const QByteArray HeardComment = QByteArrayLiteral("# heard ");
const QByteArray ConfidenceNote = QByteArrayLiteral(", confidence ");
// Last on its comment line: a journal written before it has none, and its lines were taken
// as beacon lines.
const QByteArray FreeTextNote = QByteArrayLiteral(", not read as a beacon line");

QString UtcText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

/// Colons are not allowed in file names everywhere, and a run may follow another within
/// the second.
QString FileName(const QDateTime& utcStart) {
    return NamePrefix + utcStart.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss.zzz")) +
           QStringLiteral("Z") + NameSuffix;
}

QString LockPath(const QString& journal) {
    return journal + QStringLiteral(".lock");
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QDateTime ParseUtc(const QByteArray& text) {
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text.trimmed()), Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

}  // namespace

ListeningJournal::ListeningJournal(QString folder, const QDateTime& utcStart)
    : ListeningJournal(QDir(folder).filePath(FileName(utcStart)), utcStart, 0) {}

ListeningJournal::ListeningJournal(QString path, const QDateTime& utcStart, int lines)
    : m_path(std::move(path)),
      m_start(utcStart.toUTC()),
      m_lock(LockPath(m_path)),
      m_written(lines),
      m_unsaved(lines) {
    // Stale only when its process is gone: a run may go on for hours.
    m_lock.setStaleLockTime(0);
}

std::unique_ptr<ListeningJournal> ListeningJournal::Adopt(const QString& path) {
    const JournalContents contents = ReadJournal(path);
    auto journal = std::unique_ptr<ListeningJournal>(new ListeningJournal(
        path, contents.start.isValid() ? contents.start : QFileInfo(path).lastModified(),
        static_cast<int>(contents.lines.size())));
    if (!journal->m_lock.tryLock(0)) {
        return nullptr;
    }
    return journal;
}

ListeningJournal::~ListeningJournal() = default;

std::optional<QString> ListeningJournal::Append(const JournalLine& line) {
    ++m_unsaved;
    QByteArray bytes;
    bool creates = false;
    if (m_written == 0) {
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
            return SystemReason(errno);
        }
        if (!m_lock.isLocked() && !m_lock.tryLock(0)) {
            return QStringLiteral("another window has the journal %1").arg(m_path);
        }
        // Also a file that a failed first write left empty.
        creates = QFileInfo(m_path).size() == 0;
        if (creates) {
            bytes += StartComment + UtcText(m_start).toLatin1() + '\n';
        }
    }
    bytes += HeardComment + UtcText(line.heardUtc).toLatin1();
    if (line.confidence) {
        bytes += ConfidenceNote + QByteArray::number(*line.confidence, 'f', 3);
    }
    if (!line.beacon) {
        bytes += FreeTextNote;
    }
    bytes += '\n';
    // A line break inside a heard line would make it two lines of the log.
    QString text = line.text;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bytes += text.toUtf8() + '\n';
    if (auto problem = AppendSynced(m_path, bytes, 0600)) {
        return problem;
    }
    ++m_written;
    return std::nullopt;
}

void ListeningJournal::Remove() {
    QFile::remove(m_path);
    m_written = 0;
    m_unsaved = 0;
}

QString DefaultJournalFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("listening"));
}

QStringList LeftOverJournals(const QString& folder) {
    QStringList found;
    // The names hold the UTC start, so their order is the runs' order.
    const QStringList names = QDir(folder).entryList(
        {NamePrefix + QStringLiteral("*") + NameSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        QLockFile lock(LockPath(path));
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            found << path;
        }
    }
    return found;
}

JournalContents ReadJournal(const QString& path) {
    JournalContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return contents;
    }
    std::optional<JournalLine> pending;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (!line.endsWith('\n')) {
            // Cut off by the crash while it was written: not a whole line.
            break;
        }
        line.chop(1);
        if (line.startsWith(StartComment)) {
            contents.start = ParseUtc(line.mid(StartComment.size()));
        } else if (line.startsWith(HeardComment)) {
            QByteArray stamp = line.mid(HeardComment.size());
            JournalLine heard;
            if (stamp.endsWith(FreeTextNote)) {
                heard.beacon = false;
                stamp.chop(FreeTextNote.size());
            }
            if (const qsizetype note = stamp.indexOf(ConfidenceNote); note >= 0) {
                bool ok = false;
                const double confidence = stamp.mid(note + ConfidenceNote.size()).toDouble(&ok);
                if (ok) {
                    heard.confidence = confidence;
                }
                stamp.truncate(note);
            }
            heard.heardUtc = ParseUtc(stamp);
            pending = heard;
        } else if (pending) {
            pending->text = QString::fromUtf8(line);
            contents.lines.push_back(*pending);
            pending.reset();
        }
    }
    if (!contents.start.isValid() && !contents.lines.empty()) {
        contents.start = contents.lines.front().heardUtc;
    }
    return contents;
}

}  // namespace kelma
