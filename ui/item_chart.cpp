// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart.h"

#include "decoder/telemetry_item.h"
#include "frame_readout.h"
#include "qt_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

// Turns one telemetry item's values across a run into plain data for a chart: points with a
// caption and unit, a one-line summary, and labelled time ticks. The three functions share no
// state and do not call one another; the point list built first is the form that the summary
// takes. The ticks depend only on the two ends of a time range.
ItemChart ChartItem(const FrameStore& store, int item) {
    const ItemKind kind = CatalogueItem(item).kind;
    ItemChart chart{QtText(ItemCaption(item)), QtText(CatalogueItem(item).unit), std::nullopt,
                    kind != ItemKind::Analog,
                    kind != ItemKind::Flag && kind != ItemKind::MissionMode};
    if (store.FrameCount() <= 0) {
        return chart;
    }
    QList<ChartPoint> points;
    points.reserve(store.FrameCount());
    // Records count from 1, so the point at list index 0 is frame 1.
    for (int position = 1; position <= store.FrameCount(); ++position) {
        points.append({QString::number(position), store.Record(position).Value(item)});
    }
    chart.points = std::move(points);
    return chart;
}

QString StatisticsText(const QList<ChartPoint>& points, const QString& unit, const QLocale& locale,
                       bool withMean) {
    if (points.isEmpty()) {
        return QString();
    }
    // Starting from the first value, not 0, keeps a zero that never occurred out of the result.
    double low = points.front().value;
    double high = low;
    double sum = 0;
    for (const ChartPoint& point : points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
        sum += point.value;
    }
    QString text = QCoreApplication::translate("kelma::ui::ItemChart", "min %1   max %2")
                       .arg(FormatTwoDecimals(low, locale), FormatTwoDecimals(high, locale));
    if (withMean) {
        const double mean = sum / static_cast<double>(points.size());
        text += QCoreApplication::translate("kelma::ui::ItemChart", "   mean %1")
                    .arg(FormatTwoDecimals(mean, locale));
    }
    if (!unit.isEmpty()) {
        text += QLatin1Char(' ') + unit;
    }
    return text;
}

QList<UtcTick> UtcTicks(double low, double high) {
    constexpr double MaxTicks = 6;
    constexpr double Second = 1000;
    // Steps a reader counts in: never a tick at 12:00:07 beside one at 12:00:14.
    double step = 24 * 3600 * Second;
    for (const double seconds :
         {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200}) {
        // Counts the multiples of the step within the range; steps ascend, so the first fit is the
        // finest. From 0 to 60000 ms, 10 s gives 7 ticks and 15 s gives 5, so 15 s wins.
        if (std::floor(high / (seconds * Second)) - std::ceil(low / (seconds * Second)) + 1 <=
            MaxTicks) {
            step = seconds * Second;
            break;
        }
    }
    const auto utcOf = [](double at) {
        return QDateTime::fromMSecsSinceEpoch(std::llround(at), QTimeZone::utc());
    };
    const bool crossesMidnight = utcOf(low).date() != utcOf(high).date();
    const QString format =
        crossesMidnight ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss");
    QList<UtcTick> ticks;
    // Starts at the first multiple at or after `low`: 61000 with a 15000 step gives 75000, read as
    // 00:01:15. A range holding no multiple yields no ticks.
    for (double at = std::ceil(low / step) * step; at <= high; at += step) {
        ticks.append({at, utcOf(at).toString(format)});
    }
    return ticks;
}

}  // namespace kelma::ui
