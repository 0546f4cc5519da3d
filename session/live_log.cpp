// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "live_log.h"

#include "fileoutput/synced_append.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>

namespace kelma {

namespace {

/// Read and written by the user as any file of theirs, less the umask.
constexpr int LogFileMode = 0666;
/// Far longer than any record: a first line longer than this is no log's.
constexpr qint64 LongestLine = 64 * 1024;

QString Tr(const char* text) {
    return QCoreApplication::translate("kelma::LiveLog", text);
}

std::u16string_view CoreText(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

std::optional<ExportFormat> FormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("csv")) {
        return ExportFormat::Csv;
    }
    if (suffix == QStringLiteral("jsonl")) {
        return ExportFormat::JsonLines;
    }
    return std::nullopt;
}

/// A record as the export writes it, for the fields a JSON Lines log must have.
QJsonObject SampleRecord() {
    const TelemetryFrame values;
    const std::u16string payload(PayloadLength, u'0');
    FrameExporter exporter(ExportFormat::JsonLines, "-");
    std::string record;
    exporter.Append(record, {1, 1, payload, values});
    return QJsonDocument::fromJson(QByteArray::fromStdString(record)).object();
}

/// Whether `first`, the file's first line with its line end, is that of a log in `format`
/// with the export's columns: the CSV header itself, or a record with the export's fields
/// (a station's own one besides).
bool IsLogsFirstLine(ExportFormat format, const QByteArray& first) {
    if (format == ExportFormat::Csv) {
        return first.toStdString() == CsvHeader();
    }
    QJsonObject record = QJsonDocument::fromJson(first).object();
    record.remove(QStringLiteral("station"));
    const QJsonObject sample = SampleRecord();
    const QString values = QStringLiteral("values");
    return record.keys() == sample.keys() && record.value(values).isObject() &&
           record.value(values).toObject().keys() == sample.value(values).toObject().keys();
}

/// Whether `start`, all a file holds and no whole line, is what a log in `format` begins
/// with: one that a crash cut short before its first line end.
bool BeginsLog(ExportFormat format, const QByteArray& start) {
    if (format == ExportFormat::Csv) {
        return CsvHeader().starts_with(start.toStdString());
    }
    const std::string opening = "{\"file\":";
    return start.startsWith(QByteArray::fromStdString(opening)) ||
           opening.starts_with(start.toStdString());
}

/// Where the file's last whole line ends, for a record that a crash left in part.
qint64 EndOfLastLine(QFile& file) {
    const qint64 size = file.size();
    const qint64 tailStart = std::max<qint64>(0, size - LongestLine);
    file.seek(tailStart);
    const QByteArray tail = file.read(size - tailStart);
    return tailStart + tail.lastIndexOf('\n') + 1;
}

/// Checks what the file at `path` already holds; `empty` when a log begins there. The file
/// is taken back to its last whole record.
std::optional<QString> CheckExisting(const QString& path, ExportFormat format, bool& empty) {
    QFile file(path);
    empty = !file.exists();
    if (empty) {
        return std::nullopt;
    }
    if (!QFileInfo(path).isFile()) {
        return Tr("It is not a regular file.");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    const QByteArray first = file.readLine(LongestLine);
    if (!first.endsWith('\n')) {
        if (!file.atEnd() || !BeginsLog(format, first)) {
            return Tr(
                "Its first line is not that of a log with this program's columns, so it "
                "is left as it is.");
        }
        empty = true;
        file.close();
        return QFile::resize(path, 0) ? std::nullopt : std::optional(file.errorString());
    }
    if (!IsLogsFirstLine(format, first)) {
        return Tr(
            "Its first line is not that of a log with this program's columns, so it is "
            "left as it is.");
    }
    const qint64 end = EndOfLastLine(file);
    file.close();
    if (end != file.size() && !file.resize(end)) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace

LiveLog::LiveLog(QString path, ExportFormat format, const LiveLogStation& station)
    : m_path(std::move(path)), m_format(format), m_station(station) {}

LiveLogOpening LiveLog::Open(const QString& path, const LiveLogStation& station) {
    const std::optional<ExportFormat> format = FormatOf(path);
    if (!format) {
        return {nullptr, Tr("Its name must end in .csv (CSV) or .jsonl (JSON Lines).")};
    }
    bool empty = false;
    if (std::optional<QString> problem = CheckExisting(path, *format, empty)) {
        return {nullptr, *problem};
    }
    // Made now, so that a folder it cannot be written in shows before the pass.
    const std::string header = empty && format == ExportFormat::Csv ? CsvHeader() : std::string();
    if (std::optional<QString> problem =
            AppendSynced(path, QByteArray::fromStdString(header), LogFileMode)) {
        return {nullptr, *problem};
    }
    return {std::unique_ptr<LiveLog>(new LiveLog(path, *format, station)), QString()};
}

std::optional<QString> LiveLog::AppendLine(std::span<const LineFrame> frames,
                                           std::u16string_view file) {
    std::string fileBytes;
    AppendUtf8(fileBytes, file);
    FrameExporter exporter(m_format, fileBytes);
    exporter.SetStation(CoreText(m_station.callSign), CoreText(m_station.locator));
    std::string records;
    for (const LineFrame& frame : frames) {
        exporter.Append(
            records, {frame.line, frame.number,
                      std::u16string_view(frame.payload.data(), frame.payload.size()), frame.values,
                      frame.heard.seconds, frame.heard.confidence, frame.heard.utcMilliseconds});
    }
    const auto count = static_cast<int>(frames.size());
    if (count == 0) {
        return std::nullopt;
    }
    if (std::optional<QString> problem =
            AppendSynced(m_path, QByteArray::fromStdString(records), LogFileMode)) {
        return problem;
    }
    m_count += count;
    return std::nullopt;
}

}  // namespace kelma
