// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_file.h"

#include "beacon_log_reader.h"
#include "decoder/text_decoding.h"
#include "fileoutput/whole_file_writer.h"
#include "log_blocks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

std::optional<FileProblem> ReadLogFile(const QString& path, FrameStore& store,
                                       const LogReadProgress& progress) {
    const QFileInfo file(path);
    if (const auto reason = NotARegularFile(file)) {
        return FileProblem{path, *reason};
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(
        std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
    if (log == nullptr) {
        return FileProblem{path, QString::fromLocal8Bit(std::strerror(errno))};
    }
    const auto size = static_cast<std::uint64_t>(file.size());
    store.BeginRun();
    BeaconLogReader reader([&store](std::u16string_view payload, std::int64_t line) {
        StorePayload(store, payload, line);
    });
    const LogBlocksResult result =
        FeedLogBlocks(log.get(), reader, [&progress, size](std::uint64_t bytesRead) {
            return !progress || progress(bytesRead, size);
        });
    switch (result.outcome) {
        case LogBlocksOutcome::Finished:
            return std::nullopt;
        case LogBlocksOutcome::ReadFailed:
            return FileProblem{path, QString::fromLocal8Bit(std::strerror(result.error))};
        case LogBlocksOutcome::Stopped:
            break;
    }
    return FileProblem{path, Tr("Reading was stopped")};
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

std::optional<FileProblem> WriteInfoFile(const QString& infoPath) {
    return WriteWholeFile(infoPath, InfoFileContents(), LinkHandling::Refuse);
}

std::optional<FileProblem> WriteInfoFileBeside(const QString& logPath) {
    const QString infoPath = InfoPath(logPath);
    // A link is refused by the writer whatever it names; this catches the log's own name
    // and its hard links.
    if (!QFileInfo(infoPath).isSymLink() && IsSameFile(infoPath, logPath)) {
        return FileProblem{infoPath, Tr("It is the log itself, which is kept as it is")};
    }
    return WriteInfoFile(infoPath);
}

}  // namespace kelma
