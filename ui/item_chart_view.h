// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "item_chart.h"

#include <QList>
#include <QString>
#include <QWidget>

// The only file that knows Qt Charts: the module is deprecated from Qt 6.10 and a move to
// its successor should touch this file and its header alone.
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace kelma::ui {

/// The history chart: one line series with a marker at every frame, x labelled with the
/// frame numbers, y fitted to the values. Hovering a point tells its frame and value.
class ItemChartView : public QWidget {
    Q_OBJECT

  public:
    explicit ItemChartView(QWidget* parent = nullptr);

    /// Replaces every point at once; `unit` goes with the values in the hover text.
    void SetPoints(const QList<ChartPoint>& points, const QString& unit);

    /// The points shown, in order, as the tests and accessibility tools read them.
    QList<ChartPoint> Points() const { return m_points; }

  private:
    void OnHovered(const QPointF& point, bool entered);

    QChartView* m_view;
    QChart* m_chart;
    QLineSeries* m_series;
    QValueAxis* m_xAxis;
    QValueAxis* m_yAxis;
    QList<ChartPoint> m_points;
    QString m_unit;
};

}  // namespace kelma::ui
