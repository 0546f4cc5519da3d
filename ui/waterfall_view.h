// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "session/pass_picture.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace kelma::ui {

/// A waterfall: frequency across, time down, brighter where the sound is stronger, with the
/// tone the decoder followed drawn over it. It shows a whole recording, or the latest
/// minute while listening. A click picks the tone under the pointer.
class WaterfallView : public QWidget {
    Q_OBJECT

  public:
    /// The frequencies shown, in Hz: where a receiver puts a CW tone.
    static constexpr double LowHz = 200;
    static constexpr double HighHz = 2500;
    /// Rows kept while listening: a minute at the picture's pace.
    static constexpr int LiveRows = 600;

    explicit WaterfallView(QWidget* parent = nullptr);

    /// Shows the whole of a decoded recording.
    void ShowPicture(const PassPicture& picture);

    /// Starts an empty live picture; rows and tone points then arrive one by one.
    void StartLive();
    void AddRow(const audio::SpectrumRow& row);
    void AddTone(const audio::TonePoint& point);

    /// The tone marked as pinned, or none.
    void SetPinnedTone(std::optional<double> toneHz);

    /// The frequency at a point of the widget, and back.
    double FrequencyAt(int x) const;
    int XOfFrequency(double hz) const;

    /// How many spectrum rows are shown.
    int RowCount() const { return static_cast<int>(m_picture.rows.size()); }
    /// The latest tone followed, if a tone was found.
    std::optional<double> CurrentTone() const;

    QSize sizeHint() const override { return {520, 300}; }

  signals:
    void toneChosen(double toneHz);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void RebuildImage();
    void PaintRow(int imageRow, const std::vector<std::uint8_t>& levels);
    void PaintScale(QPainter& painter) const;

    PassPicture m_picture;
    bool m_live = false;
    QImage m_image;  ///< one pixel per bin across, one per row down
    std::optional<double> m_pinnedHz;
};

}  // namespace kelma::ui
