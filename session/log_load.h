// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "background_job.h"
#include "decoder/frame_store.h"
#include "fileoutput/file_problem.h"
#include "loginput/log_file.h"

#include <QString>

#include <optional>

namespace kelma {

/// One log being read on another thread into a copy of the session's frames, so that a log
/// that cannot be read, or a reading the user cancels, leaves the session as it was. The
/// copy keeps the records above the new count, which the window shows when a run has no
/// frame.
class LogLoad {
  public:
    LogLoad(QString path, const FrameStore& current);

    LogLoad(const LogLoad&) = delete;
    LogLoad& operator=(const LogLoad&) = delete;

    const QString& Path() const { return m_path; }
    BackgroundJob& Job() { return m_job; }

    /// Once the job finished: why the log could not be read, if it could not.
    const std::optional<FileProblem>& Problem() const { return m_problem; }
    /// Once the job finished: the frames read.
    const FrameStore& Loaded() const { return m_loaded; }
    /// Once the job finished: the UTC times a saved transcript gives its frames' lines.
    const LineUtcTimes& UtcTimes() const { return m_utcTimes; }

    /// Why the info file was not written, once the session tried.
    const std::optional<FileProblem>& InfoProblem() const { return m_infoProblem; }
    void SetInfoProblem(std::optional<FileProblem> problem) { m_infoProblem = std::move(problem); }

  private:
    QString m_path;
    FrameStore m_loaded;
    LineUtcTimes m_utcTimes;
    std::optional<FileProblem> m_problem;
    std::optional<FileProblem> m_infoProblem;
    /// Last, so that it is destroyed first: its work uses the members above.
    BackgroundJob m_job;
};

}  // namespace kelma
