// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decode_session.h"

#include "audio/recording_start.h"
#include "decoder/beacon_line.h"
#include "decoder/payload_scanner.h"
#include "export/run_export.h"
#include "fileoutput/whole_file_writer.h"
#include "loginput/log_file.h"
#include "transcript_utc_comments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace kelma {

namespace {

QString Tr(const char* text, int n = -1) {
    return QCoreApplication::translate("kelma::DecodeSession", text, nullptr, n);
}

std::u16string_view CoreText(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

SessionChange DecodeSession::DecodePaste() {
    m_pasteLines.Decode(m_store, m_lineTimes.LinesHeardAsText());
    m_runFile = QStringLiteral("-");
    m_runIsPasteBox = true;
    m_infoNotice.clear();
    PlaceRecordsInTime();
    return {true, RunNotice(), std::nullopt};
}

SessionChange DecodeSession::PlaceRecordsInTime() {
    if (!m_recordingPath.isEmpty()) {
        // A transcript still in the box came from its recording; text put in its place, not.
        m_runFile = m_lineTimes.IsEmpty() ? QStringLiteral("-") : m_recordingPath;
    }
    m_recordsHeard.assign(static_cast<std::size_t>(m_store.FrameCount()), HeardRecord{});
    for (int position = 1; position <= m_store.FrameCount(); ++position) {
        const std::int64_t line = m_store.Origin(position).Line();
        HeardRecord& record = m_recordsHeard[static_cast<std::size_t>(position - 1)];
        record = {m_lineTimes.Seconds(line), m_lineTimes.Confidence(line), HeardLineUtc(line)};
        const auto logged = m_logUtcTimes.find(line);
        if (!m_runIsPasteBox && logged != m_logUtcTimes.end()) {
            record.utcMilliseconds = logged->second;
        }
    }
    return {true, std::nullopt, std::nullopt};
}

std::optional<std::int64_t> DecodeSession::HeardLineUtc(std::int64_t line) const {
    const std::optional<std::int64_t> start = RunStartUtc();
    const std::optional<double> seconds = m_lineTimes.Seconds(line);
    if (!start || !seconds) {
        return std::nullopt;
    }
    return *start + std::llround(*seconds * 1000);
}

std::optional<std::int64_t> DecodeSession::RecordUtc(int position) const {
    if (position < 1 || position > static_cast<int>(m_recordsHeard.size())) {
        return std::nullopt;
    }
    return m_recordsHeard[static_cast<std::size_t>(position - 1)].utcMilliseconds;
}

std::vector<LineFrame> DecodeSession::LineFrames(std::int64_t line,
                                                 std::u16string_view text) const {
    std::vector<LineFrame> frames;
    for (int position = 1; position <= m_store.FrameCount(); ++position) {
        const RecordOrigin& origin = m_store.Origin(position);
        if (origin.Line() != line) {
            continue;
        }
        LineFrame& frame = frames.emplace_back();
        frame.line = line;
        frame.number = position;
        std::copy(origin.Payload().begin(), origin.Payload().end(), frame.payload.begin());
        frame.values = m_store.Record(position);
        frame.heard = m_recordsHeard.at(static_cast<std::size_t>(position - 1));
    }
    if (!frames.empty() || !m_store.IsFull() || !m_runIsPasteBox ||
        m_lineTimes.IsHeardAsText(line)) {
        return frames;
    }
    PayloadScanner scanner;
    scanner.Append(text);
    if (scanner.EndLine()) {
        LineFrame& frame = frames.emplace_back();
        frame.line = line;
        frame.number = m_store.PayloadCount();
        std::copy(scanner.Payload().begin(), scanner.Payload().end(), frame.payload.begin());
        frame.values = DecodeBeaconLine(scanner.Payload());
        frame.heard = {m_lineTimes.Seconds(line), m_lineTimes.Confidence(line), HeardLineUtc(line)};
    }
    return frames;
}

std::optional<std::int64_t> DecodeSession::RunStartUtc() const {
    if (m_clockStart) {
        return m_clockStart->toMSecsSinceEpoch();
    }
    return m_recordingPath.isEmpty() ? std::nullopt : m_recordingStart;
}

std::optional<double> DecodeSession::RecordSeconds(int position) const {
    if (position < 1 || position > static_cast<int>(m_recordsHeard.size())) {
        return std::nullopt;
    }
    return m_recordsHeard[static_cast<std::size_t>(position - 1)].seconds;
}

std::optional<double> DecodeSession::RecordConfidence(int position) const {
    if (position < 1 || position > static_cast<int>(m_recordsHeard.size())) {
        return std::nullopt;
    }
    return m_recordsHeard[static_cast<std::size_t>(position - 1)].confidence;
}

std::unique_ptr<RecordingLoad> DecodeSession::StartRecordingLoad(
    const QString& path, const audio::DecoderOptions& options,
    std::optional<std::int64_t> start) const {
    auto load = std::make_unique<RecordingLoad>(path, options, start);
    load->Job().Start();
    return load;
}

SessionChange DecodeSession::AdoptRecording(const RecordingLoad& load) {
    m_recordingPath = load.Path();
    m_recordingStart = load.GivenStart()
                           ? load.GivenStart()
                           : audio::RecordingStart(QFile::encodeName(load.Path()).toStdString());
    m_openLogPath.clear();
    m_clockStart.reset();
    m_lineTimes.Clear();
    std::int64_t line = 0;
    for (const audio::TranscribedLine& heard : load.Lines()) {
        m_lineTimes.Set(++line, heard.startSeconds, heard.PayloadConfidence());
        if (!heard.beacon) {
            m_lineTimes.SetHeardAsText(
                line, std::u16string(CoreText(QString::fromStdString(heard.text))));
        }
    }
    // Decoded again: the lines heard as free text were frames while the box was filled.
    SessionChange change = DecodePaste();
    change.statusNotice = Tr("%n line(s) heard in %1", static_cast<int>(load.Lines().size()))
                              .arg(QDir::toNativeSeparators(load.Path()));
    return change;
}

void DecodeSession::FollowPasteEdit(
    const PasteEdit& edit, const std::function<std::u16string(std::int64_t line)>& lineText) {
    if (edit.length == 0 ||
        (edit.position == 0 && edit.removed >= m_pasteLength && m_pasteLength > 0)) {
        // Emptied or replaced whole (CLS, a log, another recording): its lines are new.
        m_lineTimes.Clear();
    } else if (edit.lineCount != m_pasteLineCount) {
        const std::int64_t delta = edit.lineCount - m_pasteLineCount;
        // A line split in two: its time goes with the longer part, which is the line itself
        // when the user opened a line above it or typed a word before Enter. Whole lines
        // taken away from the start of one, with their line ends: the line after them moves
        // up, with its own time.
        const bool editedLineMoves =
            delta > 0 ? edit.splitKeepsTextBelow : edit.removesFromLineStart;
        m_lineTimes.Shift(editedLineMoves ? edit.firstLine - 1 : edit.firstLine, delta);
    }
    // An edit of a line heard as free text makes it the user's own, decoded as typed.
    for (const std::int64_t line : m_lineTimes.LinesHeardAsText(edit.firstLine, edit.lastLine)) {
        m_lineTimes.LineEdited(line, lineText(line));
    }
    m_pasteLineCount = edit.lineCount;
    m_pasteLength = edit.length;
}

SessionChange DecodeSession::TakeHeardLine(std::int64_t line, const audio::TranscribedLine& heard,
                                           bool timed) {
    if (timed) {
        m_lineTimes.Set(line, heard.startSeconds, heard.PayloadConfidence());
    }
    if (heard.beacon) {
        return PlaceRecordsInTime();
    }
    // The box decoded it as it came in, as typed text; heard as free text, it is none.
    m_lineTimes.SetHeardAsText(line, std::u16string(CoreText(QString::fromStdString(heard.text))));
    return DecodePaste();
}

void DecodeSession::StartListeningTimes(const QDateTime& clockStart) {
    m_recordingPath.clear();
    m_openLogPath.clear();
    m_clockStart = clockStart;
    m_lineTimes.ClearTimes();
}

SessionChange DecodeSession::SaveTranscript(const QString& path, const QString& text) const {
    SessionChange change;
    if (!m_recordingPath.isEmpty() && IsSameFile(path, m_recordingPath)) {
        change.problem =
            FileProblem{path, Tr("It is the recording the transcript came from, which is kept")};
        return change;
    }
    // The box is empty once a log is open, and typing there does not close the log: saving
    // over it would lose the log for what the box holds.
    if (!m_openLogPath.isEmpty() && IsSameFile(path, m_openLogPath)) {
        change.problem = FileProblem{path, Tr("It is the open log, which is kept as it is")};
        return change;
    }
    QString log = text;
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    log.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!log.isEmpty() && !log.endsWith(QStringLiteral("\r\n"))) {
        log += QStringLiteral("\r\n");
    }
    // Only the times the lines were heard at: a comment already in the box stays as it is.
    log = WithUtcComments(log, [this](std::int64_t line) { return HeardLineUtc(line); });
    change.problem = WriteWholeFile(path, log.toUtf8());
    if (!change.problem) {
        change.statusNotice = Tr("Transcript written to %1").arg(QDir::toNativeSeparators(path));
    }
    return change;
}

std::unique_ptr<FileKindProbe> DecodeSession::StartKindProbe(const QString& path) const {
    auto probe = std::make_unique<FileKindProbe>(path);
    probe->Job().Start();
    return probe;
}

std::unique_ptr<LogLoad> DecodeSession::StartLogLoad(const QString& path) const {
    auto load = std::make_unique<LogLoad>(path, m_store);
    load->Job().Start();
    return load;
}

std::optional<FileProblem> DecodeSession::FinishLogLoad(LogLoad& load) {
    Q_ASSERT(load.Job().IsFinished());
    if (load.Problem()) {
        return load.Problem();
    }
    load.SetInfoProblem(WriteInfoFileBeside(load.Path()));
    return std::nullopt;
}

SessionChange DecodeSession::AdoptLogLoad(const LogLoad& load) {
    m_store = load.Loaded();
    m_runFile = load.Path();
    m_runIsPasteBox = false;
    m_infoNotice.clear();
    m_recordingPath.clear();
    m_openLogPath = load.Path();
    m_lineTimes.Clear();
    m_logUtcTimes = load.UtcTimes();
    m_clockStart.reset();
    PlaceRecordsInTime();
    if (const auto& problem = load.InfoProblem()) {
        // Not a box: the log itself loaded, and the user need not stop for this.
        m_infoNotice = Tr("Info file %1 not written: %2")
                           .arg(QDir::toNativeSeparators(problem->path), problem->reason);
    }
    return {true, RunNotice(), std::nullopt};
}

SessionChange DecodeSession::ExportRun(const QString& path) const {
    SessionChange change;
    if (m_runFile != QStringLiteral("-") && IsSameFile(path, m_runFile)) {
        change.problem =
            m_runFile == m_recordingPath
                ? FileProblem{path,
                              Tr("It is the recording the transcript came from, which is kept")}
                : FileProblem{path, Tr("It is the open log, which is kept as it is")};
        return change;
    }
    change.problem = WriteWholeFile(path, QByteArray::fromStdString(RunCsvText()));
    if (!change.problem) {
        change.statusNotice = Tr("%n frame(s) written to %1", m_store.FrameCount())
                                  .arg(QDir::toNativeSeparators(path));
    }
    return change;
}

std::string DecodeSession::RunCsvText() const {
    return RunCsv(m_store, CoreText(m_runFile), m_recordsHeard);
}

QString DecodeSession::RunNotice() const {
    // A paste decodes at every keystroke, so this goes on the status line, not in a box.
    QString notice;
    if (m_store.PayloadCount() > m_store.FrameCount()) {
        notice =
            Tr("First %1 of %2 frames kept").arg(m_store.FrameCount()).arg(m_store.PayloadCount());
    }
    if (!m_infoNotice.isEmpty()) {
        notice = notice.isEmpty() ? m_infoNotice : notice + QStringLiteral("  |  ") + m_infoNotice;
    }
    return notice;
}

}  // namespace kelma
