// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart_view.h"

#include "axis_range.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QLocale>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

/// Ticks every 1, 2, 5, 10, ... frames, so that labels never crowd the axis.
double FrameTickInterval(qsizetype frameCount) {
    constexpr double MaxLabels = 20;
    for (const double interval : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        if (static_cast<double>(frameCount) / interval <= MaxLabels) {
            return interval;
        }
    }
    return 50.0;
}

}  // namespace

ItemChartView::ItemChartView(QWidget* parent)
    : QWidget(parent),
      m_view(new QChartView(this)),
      m_chart(new QChart()),
      m_series(new QLineSeries(m_chart)),
      m_xAxis(new QValueAxis(m_chart)),
      m_yAxis(new QValueAxis(m_chart)) {
    m_series->setPointsVisible(true);
    m_series->setMarkerSize(6);
    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);

    m_xAxis->setLabelFormat(QStringLiteral("%d"));
    m_xAxis->setTickType(QValueAxis::TicksDynamic);
    m_xAxis->setTickAnchor(1);
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_series->attachAxis(m_xAxis);
    m_series->attachAxis(m_yAxis);
    m_xAxis->hide();
    m_yAxis->hide();

    m_view->setChart(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    // Partial updates leave ghosts of replaced markers behind.
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_series, &QLineSeries::hovered, this, &ItemChartView::OnHovered);
}

void ItemChartView::SetPoints(const QList<ChartPoint>& points, const QString& unit) {
    // Most keystrokes in the paste box leave the frames as they were; laying out the axes
    // again would cost more than the whole decode.
    if (points == m_points && unit == m_unit && m_xAxis->isVisible() == !points.isEmpty()) {
        return;
    }
    m_points = points;
    m_unit = unit;
    QList<QPointF> xy;
    xy.reserve(points.size());
    double low = 0;
    double high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double value = points[i].value;
        xy.append({static_cast<double>(i + 1), value});
        low = i == 0 ? value : std::min(low, value);
        high = i == 0 ? value : std::max(high, value);
    }
    m_series->replace(xy);

    // One call with the final range: Qt's applyNiceNumbers() would set it twice, and each
    // change lays the axis out again.
    const AxisRange range = NiceAxisRange(low, high);
    m_yAxis->setRange(range.min, range.max);
    m_yAxis->setTickCount(range.tickCount);
    const auto count = points.size();
    // Half a frame either side keeps the first and last markers clear of the plot's edge.
    m_xAxis->setRange(0.5, static_cast<double>(count) + 0.5);
    m_xAxis->setTickInterval(FrameTickInterval(count));
    m_xAxis->setVisible(!points.isEmpty());
    m_yAxis->setVisible(!points.isEmpty());
}

void ItemChartView::OnHovered(const QPointF& point, bool entered) {
    if (!entered || m_points.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The series reports the spot on its line; the nearest frame is the point meant.
    const auto index = std::clamp<qsizetype>(std::lround(point.x()) - 1, 0, m_points.size() - 1);
    const ChartPoint& nearest = m_points[index];
    QString value = QLocale().toString(nearest.value, 'f', 2);
    if (!m_unit.isEmpty()) {
        value += QLatin1Char(' ') + m_unit;
    }
    QToolTip::showText(QCursor::pos(), tr("Frame %1: %2").arg(nearest.label, value), this);
}

}  // namespace kelma::ui
