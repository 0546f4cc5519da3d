// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "audio/waterfall_tap.h"
#include "mono_samples.h"

#include <QAudioDevice>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAudioSource;
class QIODevice;
class QThread;
class QTimer;

namespace kelma {

/// Listens to a sound card input and decodes what it hears as it comes: the audio core runs
/// on a thread of its own, so a long search never holds up the window, and every result
/// arrives as a signal on the thread that started the listening.
class SoundInput : public QObject {
    Q_OBJECT

  public:
    explicit SoundInput(QObject* parent = nullptr);
    /// Stops the device and drops what the decoder still holds.
    ~SoundInput() override;

    /// Starts listening to `device`; the reason when it cannot be opened.
    std::optional<QString> Start(const QAudioDevice& device, const audio::DecoderOptions& options);

    /// Decodes what comes next with other pins; what was heard before is read out first.
    void SetOptions(const audio::DecoderOptions& options);

    /// Stops the device. The lines the decoder still holds follow, then `stopped`.
    void Stop();

    /// Why the device stopped by itself, in words; none while it listens or after Stop.
    const std::optional<QString>& Failure() const { return m_failure; }

  signals:
    /// A line heard; its times are seconds from the start of the listening.
    void lineHeard(const kelma::audio::TranscribedLine& line);
    /// The line being heard, as a quick reading of its keying so far; empty once it is read.
    void provisionalHeard(const QString& text);
    void rowHeard(const kelma::audio::SpectrumRow& row);
    void toneHeard(const kelma::audio::TonePoint& point);
    void speedHeard(double wpm);
    /// With the tone pinned: no keying heard near it for a while; none once it is again.
    void pinnedToneMissHeard(const std::optional<kelma::audio::PinnedToneMiss>& miss);
    /// The device failed or went away while listening; the lines the decoder still holds
    /// follow, then `stopped`.
    void failed(const QString& reason);
    void stopped();

  private:
    struct Decoding;

    void OnReadyRead();
    void OnStateChanged();
    void CheckDeviceListed();
    /// Lets go of the device, which failed or went, and reads out what the decoder holds.
    void Fail(const QString& reason);
    /// Has the decoder read out what it holds, then `stopped` follows.
    void EndDecoding();
    void Post(std::function<void(Decoding&)> work);

    QThread* m_thread;
    QObject* m_workerContext;              ///< lives on m_thread; work is posted to it
    std::unique_ptr<Decoding> m_decoding;  ///< touched on m_thread only
    QAudioDevice m_device;
    std::unique_ptr<MonoSamples> m_samples;  ///< for the format the device was opened with
    QAudioSource* m_source = nullptr;
    /// Owned by the source, which may destroy it when its stream fails.
    QPointer<QIODevice> m_stream;
    QTimer* m_deviceCheck;
    std::optional<QString> m_failure;
};

}  // namespace kelma
