// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "item_chart.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The only file that knows Qt Charts: the module is deprecated from Qt 6.10 and a move to
// its successor should touch this file and its header alone.
class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QDateTimeAxis;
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
    /// The log or recording the points came from, whose name Save Chart as Image proposes.
    void SetImageNameSource(const QString& source) { m_imageNameSource = source; }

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

    /// When each point's frame began, in seconds into the pass (for frames from a recording
    /// or from listening; none for text), and the clock time of second 0 while listening.
    /// Goes with the points of the latest `SetPoints`.
    void SetTimes(const QList<std::optional<double>>& seconds,
                  const std::optional<QDateTime>& clockStart);
    /// When each point's frame began in UTC, in milliseconds since 1970-01-01T00:00:00Z
    /// (listening, or a recording or saved transcript that says when), none where unknown.
    /// Goes with the points of the latest `SetPoints`.
    void SetUtcTimes(const QList<std::optional<qint64>>& utc);

    /// What the horizontal axis counts: frame numbers (the default), time where every point
    /// has one, or UTC time of day where every point has that. The context menu switches.
    enum class Axis { FrameNumber, Time, Utc };
    void SetAxis(Axis axis);
    Axis ShownAxis() const { return m_axis; }
    bool CanShowTime() const;
    bool CanShowUtc() const;
    /// The UTC axis's tick labels while it is shown, in order; empty otherwise.
    QStringList UtcAxisLabels() const;
    /// Where the points are drawn, as the series holds them.
    QList<QPointF> PlottedPoints() const;
    /// What hovering point `index` (0-based) tells.
    QString HoverText(qsizetype index) const;

  protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnHovered(const QPointF& point, bool entered);
    void Replot();
    bool TimeShown() const { return m_axis == Axis::Time && CanShowTime(); }
    bool UtcShown() const { return m_axis == Axis::Utc && CanShowUtc(); }
    void PlotUtc();
    /// The x of point `index` on the axis shown.
    double XOf(qsizetype index) const;
    void UseXAxis(QAbstractAxis* axis);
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
    QValueAxis* m_secondsAxis;
    QDateTimeAxis* m_clockAxis;
    QCategoryAxis* m_utcAxis;
    QAbstractAxis* m_shownXAxis;
    QLabel* m_statistics;
    QList<ChartPoint> m_points;
    QString m_unit;
    bool m_wholeNumbers = false;
    QString m_caption;
    QString m_imageNameSource;
    QList<std::optional<double>> m_seconds;
    std::optional<QDateTime> m_clockStart;
    QList<std::optional<qint64>> m_utc;
    Axis m_axis = Axis::FrameNumber;
    /// What the pointer's point tells, while the pointer is on one.
    QString m_hoverText;
};

}  // namespace kelma::ui
