// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "audio/transcribed_line.h"
#include "audio/waterfall_tap.h"
#include "heard_runs.h"

#include <QAudioDevice>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

namespace kelma {

class SoundInput;

/// The listening runs of a window: the sound input heard now, the one before it while it
/// reads out what it still held after Stop, and the journal each run's lines go to first.
/// What they hear arrives as signals, the earlier run's lines untimed and nothing else of it.
class Listening : public QObject {
    Q_OBJECT

  public:
    /// The journals go to `journalFolder`.
    explicit Listening(const QString& journalFolder, QObject* parent = nullptr);

    HeardRuns& Runs() { return m_runs; }
    const HeardRuns& Runs() const { return m_runs; }

    /// Starts listening to `device` at the clock time `start`, from which the lines' times
    /// count; the listening before is stopped first. The reason when it cannot be opened.
    std::optional<QString> Start(const QAudioDevice& device, const audio::DecoderOptions& options,
                                 const QDateTime& start);
    /// Ends the listening; the lines the decoder still holds follow, then `ended`.
    void Stop();
    /// Ends the listening at once: the lines the decoder still holds are dropped.
    void Abandon();
    bool IsListening() const { return m_input != nullptr; }
    /// Decodes what comes next with other pins.
    void SetOptions(const audio::DecoderOptions& options);

  signals:
    /// A line heard, already in its run's journal. `timed` when its time counts from the
    /// start of the listening now going on (or last ended).
    void lineHeard(const kelma::audio::TranscribedLine& line, bool timed);
    /// The line just heard could not be kept on disk; the words for the status line.
    void journalFailed(const QString& notice);
    /// The line the listening now going on is hearing, as a quick reading of its keying so far,
    /// a few times a second while it changes; empty once its line is read (after `lineHeard`).
    /// Nothing of the input after `stoppedListening`.
    void provisionalHeard(const QString& text);
    void rowHeard(const kelma::audio::SpectrumRow& row);
    void toneHeard(const kelma::audio::TonePoint& point);
    void speedHeard(double wpm);
    void pinnedToneMissHeard(const std::optional<kelma::audio::PinnedToneMiss>& miss);
    /// The input listened to is no longer: it was stopped, abandoned or failed.
    void stoppedListening();
    /// The latest input stopped by itself, for `reason`.
    void failed(const QString& reason);
    /// The latest listening has ended and every line it heard was given; `failure` when its
    /// input stopped by itself, in words.
    void ended(const std::optional<QString>& failure);

  private:
    /// Into the journal of `run`, then out as `lineHeard`.
    void TakeLine(const HeardRuns::Run& run, const audio::TranscribedLine& line, bool timed);
    /// Keeps the lines of the input still reading out coming, and nothing else of it.
    void MuteEarlierInput();
    void ConnectInput(SoundInput* input, const HeardRuns::Run& run);

    HeardRuns m_runs;
    SoundInput* m_input = nullptr;
    /// The latest listening's input, also while it reads out what it held after Stop.
    QPointer<SoundInput> m_latestInput;
    HeardRuns::Run m_latestRun;  ///< its journal
};

}  // namespace kelma
