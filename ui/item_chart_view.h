// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "item_chart.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// The only file that knows Qt Charts: the module is deprecated from Qt 6.10 and a move to
// its successor should touch this file and its header alone.
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPainter;
class QValueAxis;

namespace kelma::ui {

/// The history chart: one line series with a marker at every frame, x labelled with the
/// frame numbers, y fitted to the values. Hovering a point tells its frame and value; the
/// context menu saves or copies the chart as a picture.
class ItemChartView : public QWidget {
    Q_OBJECT

  public:
    explicit ItemChartView(QWidget* parent = nullptr);

    /// The small line inside the chart that sums up the charted values.
    void SetStatistics(const QString& text);

    /// The item name and unit, which the chart's group box shows and a saved picture carries.
    void SetCaption(const QString& caption) { m_caption = caption; }

    /// Saves the chart with its caption as SVG when `path` ends in ".svg", as PNG otherwise.
    /// Returns why it could not, if it could not.
    std::optional<QString> SaveImage(const QString& path) const;

    /// Asks for a file name and saves the chart there; the chosen file type gives the suffix
    /// to a name without one.
    void SaveImageCommand();

    /// Puts the chart on the clipboard as a picture.
    void CopyToClipboard() const;

    /// Replaces every point at once; `unit` goes with the values in the hover text. Items
    /// that only take whole numbers (flags, modes, hours) get whole-number ticks.
    void SetPoints(const QList<ChartPoint>& points, const QString& unit, bool wholeNumbers = false);

    /// The points shown, in order, as the tests and accessibility tools read them.
    QList<ChartPoint> Points() const { return m_points; }

  protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnHovered(const QPointF& point, bool entered);
    void PlaceStatistics();
    void SetValueAxis(double low, double high, bool wholeNumbers);
    /// The picture a save writes: the caption above the chart as the window shows it.
    QSize ImageSize() const;
    void RenderImage(QPainter& painter) const;
    QFont CaptionFont() const;
    int CaptionHeight() const;

    QChartView* m_view;
    QChart* m_chart;
    QLineSeries* m_series;
    QValueAxis* m_xAxis;
    QValueAxis* m_yAxis;
    QLabel* m_statistics;
    QList<ChartPoint> m_points;
    QString m_unit;
    bool m_wholeNumbers = false;
    QString m_caption;
    /// What the pointer's point tells, while the pointer is on one.
    QString m_hoverText;
};

}  // namespace kelma::ui
