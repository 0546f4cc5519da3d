// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "audio/waterfall_tap.h"
#include "session/pass_picture.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace kelma::ui {

class LevelMeter;
class WaterfallView;

/// The window `Audio`: what the decoder hears (the waterfall with the tone it follows, the
/// input level, the speed and pitch it reads, the signal-to-noise ratio it measures) and the pins
/// of pitch and speed, which work as the batch decoder's --tone and --wpm. Like Info it is one
/// window without a parent, shown again rather than made twice.
class AudioWindow : public QWidget {
    Q_OBJECT

  public:
    explicit AudioWindow(const QWidget* owner);

    /// The pins as the decoder takes them.
    audio::DecoderOptions Options() const;

    /// The whole of a decoded recording, named by `title`.
    void ShowRecording(const QString& title, const PassPicture& picture);

    /// A new listening to the input named `title` starts; what it hears follows.
    void StartListening(const QString& title);
    void AddRow(const audio::SpectrumRow& row);
    void AddTone(const audio::TonePoint& point);
    void SetSpeed(double wpm);
    /// Tells, or stops telling, that no keying is heard near the pinned pitch.
    void ShowPinnedToneMiss(const std::optional<audio::PinnedToneMiss>& miss);
    void StopListening();

  signals:
    /// The user changed a pin.
    void optionsChanged();
    /// The user asks for the recording shown to be decoded again with the pins.
    void decodeAgainRequested();

  private:
    void PinTone(double toneHz);
    void ShowTone(std::optional<double> toneHz);
    void ShowSnr(std::optional<double> snrDb);
    void OnPinsChanged();

    QLabel* m_source;
    WaterfallView* m_waterfall;
    LevelMeter* m_level;
    QLabel* m_snr;
    QLabel* m_pitch;
    QLabel* m_speed;
    QLabel* m_pinnedToneMiss;
    QCheckBox* m_pinPitch;
    QDoubleSpinBox* m_pitchHz;
    QCheckBox* m_pinSpeed;
    QDoubleSpinBox* m_speedWpm;
    QPushButton* m_decodeAgain;
};

}  // namespace kelma::ui
