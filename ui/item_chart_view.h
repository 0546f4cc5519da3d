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

    /// Saves the chart as SVG when `path` ends in ".svg", as PNG otherwise. Returns why
    /// it could not, if it could not.
    std::optional<QString> SaveImage(const QString& path) const;

    /// Puts the chart on the clipboard as a picture.
    void CopyToClipboard() const;

    /// Replaces every point at once; `unit` goes with the values in the hover text.
    void SetPoints(const QList<ChartPoint>& points, const QString& unit);

    /// The points shown, in order, as the tests and accessibility tools read them.
    QList<ChartPoint> Points() const { return m_points; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnHovered(const QPointF& point, bool entered);
    void SaveImageCommand();
    void PlaceStatistics();

    QChartView* m_view;
    QChart* m_chart;
    QLineSeries* m_series;
    QValueAxis* m_xAxis;
    QValueAxis* m_yAxis;
    QLabel* m_statistics;
    QList<ChartPoint> m_points;
    QString m_unit;
};

}  // namespace kelma::ui
