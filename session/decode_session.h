// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "decoder/incremental_text_decoder.h"
#include "export/run_export.h"
#include "file_kind_probe.h"
#include "fileoutput/file_problem.h"
#include "line_frame.h"
#include "log_load.h"
#include "recording_load.h"
#include "transcript_times.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelma {

/// What a step of the session changed, for the window to draw.
struct SessionChange {
    /// The store holds a new run: readout, counter, scroll range and chart follow it.
    bool framesChanged = false;
    /// The status line's whole new text, empty to clear it; none leaves it as it is.
    std::optional<QString> statusNotice;
    /// A file that could not be read or written; nothing else changed then.
    std::optional<FileProblem> problem;
};

/// An edit of the paste box as the box measured it, in units of its document, for the
/// lines' times to follow.
struct PasteEdit {
    std::int64_t position = 0;   ///< where the edit lies
    std::int64_t removed = 0;    ///< units it took away there
    std::int64_t length = 0;     ///< the document's units after it
    std::int64_t lineCount = 1;  ///< the box's lines after it
    std::int64_t firstLine = 1;  ///< the line it begins in
    std::int64_t lastLine = 1;   ///< the line its added text ends in
    /// Where it split a line in two, the part after the split is the longer.
    bool splitKeepsTextBelow = false;
    /// It added nothing and began at the start of a line.
    bool removesFromLineStart = false;
};

/// The decode run behind the window: its frames, where they came from, the files it writes
/// and what the status line says about them. Every input (the paste box, a log, a recording
/// or a listening) becomes a run here; the window only shows the outcome.
class DecodeSession {
  public:
    const FrameStore& Store() const { return m_store; }

    /// The latest run is the paste box's text (typed, pasted or a transcript), not a log.
    bool RunIsPasteBox() const { return m_runIsPasteBox; }
    /// The recording whose transcript the paste box holds, if any: it stays so until a log
    /// is opened or a listening begins.
    const QString& RecordingPath() const { return m_recordingPath; }
    /// When that recording began, as given when it was opened or else by the stamp in its
    /// name or its metadata; in milliseconds since 1970 UTC.
    std::optional<std::int64_t> RecordingStartUtc() const {
        return m_recordingPath.isEmpty() ? std::nullopt : m_recordingStart;
    }
    /// The log or recording the latest run's frames came from; empty for typed text.
    QString RunSource() const { return m_runFile == QStringLiteral("-") ? QString() : m_runFile; }

    /// The lines of the paste box's text, which the box keeps up to date with its edits.
    IncrementalTextDecoder& PasteLines() { return m_pasteLines; }

    /// Decodes the paste box's text as one run, from its lines. Lines the audio decoder
    /// heard as free text are no frames until the user edits them.
    SessionChange DecodePaste();

    /// Starts telling on another thread whether `path` is a log or a recording.
    std::unique_ptr<FileKindProbe> StartKindProbe(const QString& path) const;

    /// Starts reading the log at `path` on another thread. The session changes only when
    /// the finished load is adopted.
    std::unique_ptr<LogLoad> StartLogLoad(const QString& path) const;

    /// After the load's job finished: its problem when the log could not be read (then
    /// nothing changed), or else writes the log's info file, noting in the load how that
    /// went, and returns nothing.
    std::optional<FileProblem> FinishLogLoad(LogLoad& load);

    /// Makes a finished load, readable and with its info file tried, the session's run.
    SessionChange AdoptLogLoad(const LogLoad& load);

    /// Writes the frames of the latest run as the batch decoder does. The open log itself
    /// is never written over.
    SessionChange ExportRun(const QString& path) const;
    /// The latest run's frames as the export writes them, header line first.
    std::string RunCsvText() const;

    /// Starts decoding the recording at `path` on another thread. The session changes only
    /// when the finished load is adopted. `start`, when the user gave it, counts in place of
    /// the stamp in the recording's name or its metadata.
    std::unique_ptr<RecordingLoad> StartRecordingLoad(
        const QString& path, const audio::DecoderOptions& options,
        std::optional<std::int64_t> start = std::nullopt) const;

    /// Makes a finished load the session's run once the paste box holds its transcript from
    /// its first line on (filling the box decoded it as typed text). The times of the load's
    /// lines become those of the frames decoded from them, and the lines heard as free text
    /// no frames; no clock time.
    SessionChange AdoptRecording(const RecordingLoad& load);

    /// Listening starts at `clockStart`: times are seconds from then, and the box's earlier
    /// lines have none (those heard as free text stay so).
    void StartListeningTimes(const QDateTime& clockStart);
    /// Line `line` of the paste box holds a line heard `seconds` after the start, whose
    /// payload is right with the chance `confidence`.
    void SetLineTime(std::int64_t line, double seconds, std::optional<double> confidence) {
        m_lineTimes.Set(line, seconds, confidence);
    }
    /// Line `line` of the paste box holds `heard`, put there as it was heard; `timed` when
    /// its time counts from the clock start of the listening, else it has none yet.
    SessionChange TakeHeardLine(std::int64_t line, const audio::TranscribedLine& heard, bool timed);
    /// Whether line `line` of the paste box still holds what was heard as free text.
    bool IsLineHeardAsText(std::int64_t line) const { return m_lineTimes.IsHeardAsText(line); }
    /// The times follow the lines of the paste box through `edit`; `lineText` gives the text
    /// of a line of the box as it is after it.
    void FollowPasteEdit(const PasteEdit& edit,
                         const std::function<std::u16string(std::int64_t line)>& lineText);
    /// The paste box's lines as of the last edit followed.
    std::int64_t PasteLineCount() const { return m_pasteLineCount; }
    /// The times of the box's lines, to give back when an emptying or replacing is undone.
    const TranscriptTimes& LineTimes() const { return m_lineTimes; }
    void RestoreLineTimes(const TranscriptTimes& times) { m_lineTimes = times; }

    /// Looks up each record's line in the transcript's times again, after they changed.
    SessionChange PlaceRecordsInTime();

    /// When record `position` of the latest run began, in seconds into the pass, for frames
    /// decoded from a transcript.
    std::optional<double> RecordSeconds(int position) const;
    /// How sure the audio decoder was of record `position`'s payload, for frames decoded from
    /// a transcript.
    std::optional<double> RecordConfidence(int position) const;
    /// When record `position` of the latest run began, in milliseconds since
    /// 1970-01-01T00:00:00Z: from listening's clock or a recording's start, or the comment a
    /// saved transcript opened as a log gives its line. The export, the gutter, the chart and
    /// the frame table all take it from here.
    std::optional<std::int64_t> RecordUtc(int position) const;
    /// When each record of the latest run was heard, record 1 first, as the export fills it.
    std::span<const HeardRecord> RecordsHeard() const { return m_recordsHeard; }
    /// The frames of line `line` of the paste box, whose text is `text`, with when they were
    /// heard: the store's, or, once the store is full and kept none of that line, the line
    /// decoded on its own, so that a long listening logs and shares every frame. Such a line
    /// is numbered as the run's latest payload, as a line just heard is.
    std::vector<LineFrame> LineFrames(std::int64_t line, std::u16string_view text) const;
    /// What the export's file column holds for the latest run.
    const QString& RunFile() const { return m_runFile; }
    /// The clock time of second 0 while listening; none for a recording.
    const std::optional<QDateTime>& ClockStart() const { return m_clockStart; }

    /// Writes the paste box's text as a log (UTF-8, CR LF line ends). Neither the recording
    /// that gave the transcript nor the open log is ever written over.
    SessionChange SaveTranscript(const QString& path, const QString& text) const;

  private:
    /// The status line after a run: how many payloads the store could not keep, then what
    /// went wrong with the files the run wrote.
    QString RunNotice() const;

    FrameStore m_store;
    IncrementalTextDecoder m_pasteLines;
    /// The file column of an export: the log of the latest run, the recording whose
    /// transcript the paste box holds, or "-" for the paste box.
    QString m_runFile = QStringLiteral("-");
    bool m_runIsPasteBox = true;
    QString m_infoNotice;     ///< what went wrong with the info file of the run's log
    QString m_recordingPath;  ///< the recording the transcript came from, if any
    /// When that recording began, as given or by the stamp in its name or its metadata.
    std::optional<std::int64_t> m_recordingStart;
    QString m_openLogPath;  ///< the log opened last, until a recording or listening follows
    TranscriptTimes m_lineTimes;
    LineUtcTimes m_logUtcTimes;  ///< the open log's, while the run is that log's
    std::optional<QDateTime> m_clockStart;
    std::int64_t m_pasteLineCount = 1;  ///< the paste box's lines before its latest edit
    std::int64_t m_pasteLength = 0;     ///< and its document's units
    std::vector<HeardRecord> m_recordsHeard;

    /// When the seconds of the run's lines count from: listening's start or the recording's.
    std::optional<std::int64_t> RunStartUtc() const;
    /// When line `line` of the paste box began, by the time it was heard at.
    std::optional<std::int64_t> HeardLineUtc(std::int64_t line) const;
};

}  // namespace kelma
