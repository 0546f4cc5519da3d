// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "audio/transcribed_line.h"
#include "background_job.h"
#include "fileoutput/file_problem.h"
#include "pass_picture.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelma {

/// One recording being decoded on another thread into its transcript and the picture of
/// what was heard. Nothing of the session changes until the finished load is adopted, so a
/// recording that cannot be read, or a decode the user cancels, leaves everything as it was.
class RecordingLoad {
  public:
    /// `givenStart`: when the recording began as the user gave it, if the user did.
    RecordingLoad(QString path, const audio::DecoderOptions& options,
                  std::optional<std::int64_t> givenStart = std::nullopt);

    RecordingLoad(const RecordingLoad&) = delete;
    RecordingLoad& operator=(const RecordingLoad&) = delete;

    const QString& Path() const { return m_path; }
    const std::optional<std::int64_t>& GivenStart() const { return m_givenStart; }
    BackgroundJob& Job() { return m_job; }

    /// Once the job finished: why the recording could not be read, if it could not.
    const std::optional<FileProblem>& Problem() const { return m_problem; }
    /// Once the job finished: the lines heard, in order.
    const std::vector<audio::TranscribedLine>& Lines() const { return m_lines; }
    const PassPicture& Picture() const { return m_picture; }

  private:
    void Decode(JobControl& control);

    QString m_path;
    audio::DecoderOptions m_options;
    std::optional<std::int64_t> m_givenStart;
    std::vector<audio::TranscribedLine> m_lines;
    PassPicture m_picture;
    std::optional<FileProblem> m_problem;
    /// Last, so that it is destroyed first: its work uses the members above.
    BackgroundJob m_job;
};

/// The paste box's text for a transcript: one line per transcribed line.
QString TranscriptText(const std::vector<audio::TranscribedLine>& lines);

}  // namespace kelma
