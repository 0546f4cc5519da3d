// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart.h"

#include "decoder/telemetry_item.h"
#include "qt_text.h"

namespace kelma::ui {

QString ItemCaptionText(int item) {
    return QtText(ItemCaption(item));
}

ItemChart ChartItem(const FrameStore& store, int item) {
    ItemChart chart{ItemCaptionText(item), QtText(CatalogueItem(item).unit), std::nullopt};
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

}  // namespace kelma::ui
