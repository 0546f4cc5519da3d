// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace kelma::ui {

struct ChartPoint {
    QString label;  ///< the frame number
    double value;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

/// What the chart shows of one item: its caption, and its value in frames 1 to `FrameCount`.
/// Without any frame there are no points, and the chart keeps those it showed before.
struct ItemChart {
    QString caption;
    QString unit;
    std::optional<QList<ChartPoint>> points;
    /// Flags, modes and hours take whole numbers only.
    bool wholeNumbers = false;
    /// A mean of flags or of mode numbers would name no state the satellite was ever in.
    bool hasMean = true;
};

ItemChart ChartItem(const FrameStore& store, int item);

/// A tick of the chart's UTC axis: where it stands, in milliseconds since
/// 1970-01-01T00:00:00Z, and what it reads.
struct UtcTick {
    double at;
    QString label;
    friend bool operator==(const UtcTick&, const UtcTick&) = default;
};

/// Up to six ticks from `low` to `high` (milliseconds since 1970-01-01T00:00:00Z) on whole
/// seconds, minutes or hours of UTC, as few steps apart as that allows, reading `HH:mm:ss` in
/// UTC, or `yyyy-MM-dd HH:mm:ss` when the range crosses midnight, so that no time of day is
/// read on the wrong date.
QList<UtcTick> UtcTicks(double low, double high);

/// The range of a pass at a glance: "min 3925.10   max 4143.04   mean 4032.51 mV", with the
/// readout's two decimals and the locale's decimal separator; empty without points. Without
/// `withMean` only the minimum and maximum.
QString StatisticsText(const QList<ChartPoint>& points, const QString& unit, const QLocale& locale,
                       bool withMean = true);

}  // namespace kelma::ui
