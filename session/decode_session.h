// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "decoder/incremental_text_decoder.h"
#include "export/run_export.h"
#include "file_kind_probe.h"
#include "fileoutput/file_problem.h"
#include "log_load.h"
#include "recording_load.h"
#include "transcript_times.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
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

/// The decode run behind the window: its frames, where they came from, the files it writes
/// and what the status line says about them. Every input (the paste box, a log, and later
/// recordings and live audio) becomes a run here; the window only shows the outcome.
class DecodeSession {
  public:
    const FrameStore& Store() const { return m_store; }

    /// The file column of an export: the log of the latest run, the recording whose
    /// transcript the paste box holds, or "-" for the paste box.
    const QString& RunFile() const { return m_runFile; }
    /// The latest run is the paste box's text (typed, pasted or a transcript), not a log.
    bool RunIsPasteBox() const { return m_runIsPasteBox; }

    /// Decodes the paste box's text as one run, from the lines the box keeps up to date.
    /// Lines the audio decoder heard as free text are no frames until the user edits them.
    SessionChange DecodePaste(const IncrementalTextDecoder& pasteLines);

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

    /// Starts decoding the recording at `path` on another thread. The session changes only
    /// when the finished load is adopted.
    std::unique_ptr<RecordingLoad> StartRecordingLoad(const QString& path,
                                                      const audio::DecoderOptions& options) const;

    /// Takes the times of a finished load's lines, which the paste box holds from its first
    /// line on, as the times of the frames decoded from it, and the lines heard as free text
    /// as no frames; no clock time. The paste box is to be decoded again after.
    void AdoptRecordingTimes(const RecordingLoad& load);

    /// Listening starts at `clockStart`: times are seconds from then, and the box's earlier
    /// lines have none (those heard as free text stay so).
    void StartListeningTimes(const QDateTime& clockStart);
    /// Line `line` of the paste box holds a line heard `seconds` after the start, whose
    /// payload is right with the chance `confidence`.
    void SetLineTime(std::int64_t line, double seconds, std::optional<double> confidence) {
        m_lineTimes.Set(line, seconds, confidence);
    }
    /// Line `line` of the paste box holds `text`, which the audio decoder heard as free text
    /// and not as a beacon line; the paste box is to be decoded again after.
    void SetLineHeardAsText(std::int64_t line, std::u16string text) {
        m_lineTimes.SetHeardAsText(line, std::move(text));
    }
    /// Whether line `line` of the paste box still holds what was heard as free text.
    bool IsLineHeardAsText(std::int64_t line) const { return m_lineTimes.IsHeardAsText(line); }
    /// The lines from `first` to `last` of the paste box that still hold what was heard as
    /// free text.
    std::vector<std::int64_t> LinesHeardAsText(std::int64_t first, std::int64_t last) const {
        return m_lineTimes.LinesHeardAsText(first, last);
    }
    /// The user edited line `line` of the paste box, which now reads `text`.
    void LineEdited(std::int64_t line, std::u16string_view text) {
        m_lineTimes.LineEdited(line, text);
    }
    /// An edit on line `line` of the paste box changed its number of lines by `delta`.
    void ShiftLineTimes(std::int64_t line, std::int64_t delta) { m_lineTimes.Shift(line, delta); }
    /// The box was emptied or replaced: its lines have no time any more.
    void ClearLineTimes() { m_lineTimes.Clear(); }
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
    QString m_runFile = QStringLiteral("-");
    bool m_runIsPasteBox = true;
    QString m_infoNotice;     ///< what went wrong with the info file of the run's log
    QString m_recordingPath;  ///< the recording the transcript came from, if any
    QString m_openLogPath;    ///< the log opened last, until a recording or listening follows
    TranscriptTimes m_lineTimes;
    std::optional<QDateTime> m_clockStart;
    std::vector<HeardRecord> m_recordsHeard;
};

}  // namespace kelma
