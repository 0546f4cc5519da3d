// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_file.h"

#include "beacon_log_reader.h"
#include "decoder/text_decoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace kelma {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("kelma::LogFile", text);
}

/// Why `path` cannot serve as a log, before opening it: a folder or a device would open, and
/// a FIFO would wait for a writer forever.
std::optional<QString> NotARegularFile(const QFileInfo& file) {
    if (!file.exists()) {
        return Tr("No such file or directory");
    }
    if (file.isDir()) {
        return Tr("It is a folder, not a file");
    }
    if (!file.isFile()) {
        return Tr("It is not a regular file");
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileProblem> ReadLogFile(const QString& path, FrameStore& store) {
    if (const auto reason = NotARegularFile(QFileInfo(path))) {
        return FileProblem{path, *reason};
    }
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) {
        return FileProblem{path, log.errorString()};
    }
    store.BeginRun();
    BeaconLogReader reader([&store](std::u16string_view payload, std::int64_t line) {
        StorePayload(store, payload, line);
    });
    std::array<char, 1 << 16> block{};
    for (;;) {
        const qint64 count = log.read(block.data(), block.size());
        if (count < 0) {
            return FileProblem{path, log.errorString()};
        }
        if (count == 0) {
            break;
        }
        reader.Feed(std::string_view(block.data(), static_cast<std::size_t>(count)));
    }
    reader.Finish();
    return std::nullopt;
}

QString InfoPath(const QString& logPath) {
    const qsizetype nameStart = logPath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = logPath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? logPath.left(dot) : logPath;
    return stem + QStringLiteral(".info");
}

QByteArray InfoFileContents() {
    const QByteArray title = "KELMA-4 CW Telemetry Decoder";
    const QByteArray notice = "Opened with this program; the log itself is left unchanged.";
    const QByteArray lineEnd = "\r\n";
    return title + "   " + notice + lineEnd + QByteArray(56, '=') + lineEnd + lineEnd;
}

std::optional<FileProblem> WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return FileProblem{path, file.errorString()};
    }
    file.write(bytes);
    if (!file.commit()) {
        return FileProblem{path, file.errorString()};
    }
    return std::nullopt;
}

std::optional<FileProblem> WriteInfoFile(const QString& infoPath) {
    return WriteWholeFile(infoPath, InfoFileContents());
}

std::optional<FileProblem> WriteInfoFileBeside(const QString& logPath) {
    const QString infoPath = InfoPath(logPath);
    const QString canonicalLog = QFileInfo(logPath).canonicalFilePath();
    if (!canonicalLog.isEmpty() && QFileInfo(infoPath).canonicalFilePath() == canonicalLog) {
        return FileProblem{infoPath, Tr("It is the log itself, which is kept as it is")};
    }
    return WriteInfoFile(infoPath);
}

}  // namespace kelma
