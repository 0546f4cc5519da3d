// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The chart's hover text rounds a value as the readout does.

#include "ui/item_chart_view.h"

#include <QChartView>
#include <QLineSeries>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

/// What the pointer on point `position` of `chart` shows.
QString HoverText(ItemChartView& chart, int position) {
    auto* plot = chart.findChild<QChartView*>();
    auto* series = qobject_cast<QLineSeries*>(plot->chart()->series().value(0));
    EXPECT_NE(series, nullptr);
    if (series == nullptr) {
        return QString();
    }
    emit series->hovered(series->at(position - 1), true);
    return QToolTip::text();
}

TEST(ChartHover, RoundsHalfwayValuesAsTheReadoutDoes) {
    // Each value lies just below its halfway point as a double, where rounding the double
    // and rounding the shortest text of it part ways.
    ItemChartView chart;
    chart.SetPoints({{"1", 2.675}, {"2", 1.005}, {"3", -0.125}, {"4", 4106.745}, {"5", 3.0}},
                    QStringLiteral("mV"));
    const QStringList expected = {
        QStringLiteral("Frame 1: 2.68 mV"),  QStringLiteral("Frame 2: 1.01 mV"),
        QStringLiteral("Frame 3: -0.13 mV"), QStringLiteral("Frame 4: 4106.75 mV"),
        QStringLiteral("Frame 5: 3.00 mV"),
    };
    for (int position = 1; position <= expected.size(); ++position) {
        EXPECT_EQ(HoverText(chart, position).toStdString(), expected[position - 1].toStdString());
    }
}

}  // namespace
}  // namespace kelma::ui
