// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_load.h"

#include "audio/recording_file.h"
#include "audio/waterfall_tap.h"

#include <QFile>
#include <QStringList>

namespace kelma {

namespace {

// Decodes a recording inside a background job and gathers what it yields through callbacks: text
// lines into `m_lines`, and the tap's rows, tone points and speed into `m_picture`. The figures
// that the tap gives at the end are added once decoding returns.
constexpr std::uint64_t ProgressSteps = 1'000'000;

}  // namespace

RecordingLoad::RecordingLoad(QString path, const audio::DecoderOptions& options,
                             std::optional<std::int64_t> givenStart)
    : m_path(std::move(path)),
      m_options(options),
      m_givenStart(givenStart),
      m_job([this](JobControl& control) { Decode(control); }) {}

void RecordingLoad::Decode(JobControl& control) {
    audio::WaterfallTap tap(
        PassPicture::RowsPerSecond,
        {[this](const audio::SpectrumRow& row) { m_picture.AddRow(row); },
         [this](const audio::TonePoint& point) { m_picture.track.push_back(point); },
         [this](double wpm) { m_picture.wpm = wpm; },
         [this](const std::optional<audio::PinnedToneMiss>& miss) {
             m_picture.pinnedToneMiss = miss;
         }});
    audio::DecoderOptions options = m_options;
    // The tap lives only as long as this call, so a copy of the options points to it and
    // `m_options` never does.
    options.observer = &tap;
    const audio::RecordingResult result = audio::DecodeRecordingFile(
        QFile::encodeName(m_path).toStdString(), options,
        [this](const audio::TranscribedLine& line) { m_lines.push_back(line); },
        [&control](double share) {
            // A negative share would not fit the unsigned count; 0.25 is reported as 250000 of
            // 1000000.
            if (share >= 0) {
                control.ReportProgress(static_cast<std::uint64_t>(share * ProgressSteps),
                                       ProgressSteps);
            }
            // Answered even when no share was reported, so that cancelling still works then.
            return !control.IsCancelled();
        });
    // Returns before a problem is set, so a stopped decoding does not count as a failed one.
    if (result.stopped) {
        m_lines.clear();
        return;
    }
    // Lines decoded before the error stay in `m_lines` beside the problem.
    if (!result.error.empty()) {
        m_problem = FileProblem{m_path, QString::fromStdString(result.error)};
    }
    m_picture.binHz = tap.BinHz();
    m_picture.snrDb = tap.SnrDb();
}

// The break goes between lines only: none follows the last, and no lines give an empty text.
QString TranscriptText(const std::vector<audio::TranscribedLine>& lines) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const audio::TranscribedLine& line : lines) {
        texts.append(QString::fromStdString(line.text));
    }
    return texts.join(QLatin1Char('\n'));
}

}  // namespace kelma
