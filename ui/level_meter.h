// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QWidget>

#include <optional>

namespace kelma::ui {

/// A bar of an input's peak level on a scale of decibels below full scale, marked every
/// 10 dB, with the peak written beside it, as a sound card's own mixer shows it.
class LevelMeter : public QWidget {
    Q_OBJECT

  public:
    /// The scale runs from this many dB below full scale to full scale.
    static constexpr double RangeDb = 60;
    static constexpr double MarkStepDb = 10;

    explicit LevelMeter(QWidget* parent = nullptr);

    /// The peak magnitude of the last stretch heard, 0 to 1; 0 clears the meter.
    void ShowPeak(float peak);
    /// The peak in dBFS, none for silence or a cleared meter.
    std::optional<double> PeakDb() const { return m_peakDb; }
    /// What the peak reads, e.g. "−12 dB".
    QString PeakText() const;

    /// The peak magnitude in dBFS, none for silence.
    static std::optional<double> DbOfPeak(float peak);
    /// Whole decibels with a minus sign rather than a hyphen, as a scale is printed.
    static QString DbText(double db);
    /// Where `db` lies on the scale, from 0 at its left end to 1 at full scale.
    static double ScaleShare(double db);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect BarRect() const;
    int TextWidth() const;

    std::optional<double> m_peakDb;
};

}  // namespace kelma::ui
