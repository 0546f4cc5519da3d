// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart.h"

#include "decoder/telemetry_item.h"
#include "frame_readout.h"
#include "qt_text.h"

#include <QCoreApplication>

#include <algorithm>

namespace kelma::ui {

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

}  // namespace kelma::ui
