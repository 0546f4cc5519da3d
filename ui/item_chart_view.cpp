// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart_view.h"

#include "axis_range.h"
#include "fileoutput/whole_file_writer.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

// The chart keeps a light face of its own under every desktop theme: the design's chart
// was drawn light, and a saved picture should look the same on any desktop.
const QColor ChartFace(Qt::white);
const QColor ChartInk(40, 40, 40);
const QColor StatisticsInk(80, 80, 80);
const QColor GridLine(220, 220, 220);

void KeepLightFace(QValueAxis* axis) {
    axis->setLabelsColor(ChartInk);
    axis->setLinePenColor(ChartInk);
    axis->setGridLineColor(GridLine);
}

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

QString ChooseImageWithDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, ItemChartView::tr("Save Chart as Image"), QString(),
                                        ItemChartView::tr("PNG image (*.png);;SVG image (*.svg)"));
}

}  // namespace

ItemChartView::ItemChartView(QWidget* parent)
    : QWidget(parent),
      m_view(new QChartView(this)),
      m_chart(new QChart()),
      m_series(new QLineSeries(m_chart)),
      m_xAxis(new QValueAxis(m_chart)),
      m_yAxis(new QValueAxis(m_chart)),
      m_statistics(new QLabel(m_view)) {
    m_series->setPointsVisible(true);
    m_series->setMarkerSize(6);
    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->setBackgroundBrush(ChartFace);

    m_xAxis->setLabelFormat(QStringLiteral("%d"));
    m_xAxis->setTickType(QValueAxis::TicksDynamic);
    m_xAxis->setTickAnchor(1);
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_series->attachAxis(m_xAxis);
    m_series->attachAxis(m_yAxis);
    KeepLightFace(m_xAxis);
    KeepLightFace(m_yAxis);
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

    m_statistics->setObjectName(QStringLiteral("ChartStatistics"));
    m_statistics->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_statistics->palette();
    palette.setColor(QPalette::WindowText, StatisticsInk);
    m_statistics->setPalette(palette);
}

void ItemChartView::SetStatistics(const QString& text) {
    if (text == m_statistics->text()) {
        return;  // the usual case while typing, which need not lay the label out again
    }
    m_statistics->setText(text);
    PlaceStatistics();
}

void ItemChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceStatistics();
}

void ItemChartView::PlaceStatistics() {
    // Top right, above the plot, where no marker can hide it.
    constexpr int Margin = 6;
    m_statistics->adjustSize();
    m_statistics->move(m_view->width() - m_statistics->width() - Margin, Margin / 2);
}

std::optional<QString> ItemChartView::SaveImage(const QString& path) const {
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&image);
        svg.setSize(m_view->size());
        svg.setViewBox(m_view->rect());
        svg.setTitle(m_chart->title());
        QPainter painter(&svg);
        m_view->render(&painter);
    } else if (!m_view->grab().save(&image, "PNG")) {
        return tr("The picture could not be made");
    }
    if (const auto problem = WriteWholeFile(path, image.data())) {
        return problem->reason;
    }
    return std::nullopt;
}

void ItemChartView::CopyToClipboard() const {
    QGuiApplication::clipboard()->setPixmap(m_view->grab());
}

void ItemChartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("Save Chart as Image…"), this, &ItemChartView::SaveImageCommand);
    menu.addAction(tr("Copy Chart"), this, &ItemChartView::CopyToClipboard);
    menu.exec(event->globalPos());
}

void ItemChartView::SaveImageCommand() {
    const QString path = ChooseImageWithDialog(this);
    if (path.isEmpty()) {
        return;
    }
    if (const auto reason = SaveImage(path)) {
        QMessageBox::warning(this, tr("Save Chart as Image"),
                             tr("The chart could not be saved as %1:\n%2")
                                 .arg(QDir::toNativeSeparators(path), *reason));
    }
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
