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
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

struct OpenLog {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
    std::uint64_t size = 0;
};

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Opens a regular file without blocking, and checks it again once open: a FIFO put in
/// the log's place meanwhile would wait for a writer forever.
std::optional<QString> OpenForReading(const QString& path, OpenLog& log) {
    const int descriptor =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return SystemReason(errno);
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return Tr("It is not a regular file");
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    log.file.reset(fdopen(descriptor, "rb"));
    if (log.file == nullptr) {
        const int error = errno;
        close(descriptor);
        return SystemReason(error);
    }
    log.size = static_cast<std::uint64_t>(status.st_size);
    return std::nullopt;
}

}  // namespace

std::optional<FileProblem> ReadLogFile(const QString& path, FrameStore& store,
                                       const LogReadProgress& progress, LineUtcTimes* utcTimes) {
    if (const auto reason = NotARegularFile(QFileInfo(path))) {
        return FileProblem{path, *reason};
    }
    OpenLog log;
    if (const auto reason = OpenForReading(path, log)) {
        return FileProblem{path, *reason};
    }
    const std::uint64_t size = log.size;
    store.BeginRun();
    // A comment gives the time of the line just after it, and only that one's.
    struct Comment {
        std::int64_t line = 0;
        std::int64_t utc = 0;
    } comment;
    BeaconLogReader reader([&](std::u16string_view payload, std::int64_t line) {
        const std::int16_t kept = store.FrameCount();
        StorePayload(store, payload, line);
        if (utcTimes != nullptr && store.FrameCount() > kept && comment.line == line - 1 &&
            comment.line > 0) {
            (*utcTimes)[line] = comment.utc;
        }
    });
    if (utcTimes != nullptr) {
        utcTimes->clear();
        reader.SetUtcCommentHandler([&comment](std::int64_t utc, std::int64_t line) {
            comment = {line, utc};
        });
    }
    const LogBlocksResult result =
        FeedLogBlocks(log.file.get(), reader, [&progress, size](std::uint64_t bytesRead) {
            return !progress || progress(bytesRead, size);
        });
    switch (result.outcome) {
        case LogBlocksOutcome::Finished:
            return std::nullopt;
        case LogBlocksOutcome::ReadFailed:
            return FileProblem{path, SystemReason(result.error)};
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
