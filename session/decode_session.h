// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "decoder/incremental_text_decoder.h"
#include "fileoutput/file_problem.h"
#include "log_load.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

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

    /// The file column of an export: the log of the latest run, or "-" for the paste box.
    const QString& RunFile() const { return m_runFile; }

    /// Decodes the paste box's text as one run, from the lines the box keeps up to date.
    SessionChange DecodePaste(const IncrementalTextDecoder& pasteLines);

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

  private:
    /// The status line after a run: how many payloads the store could not keep, then what
    /// went wrong with the files the run wrote.
    QString RunNotice() const;

    FrameStore m_store;
    QString m_runFile = QStringLiteral("-");
    QString m_infoNotice;  ///< what went wrong with the info file of the run's log
};

}  // namespace kelma
