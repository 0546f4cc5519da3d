// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

namespace kelma::ui {

/// A value axis whose ends and ticks fall on round numbers (1, 2 or 5 times a power of ten).
struct AxisRange {
    double min = 0;
    double max = 0;
    int tickCount = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

/// The round range, with about five ticks, that holds every value from `low` to `high` with a
/// little room at both ends, so that no marker sits on the plot's edge.
AxisRange NiceAxisRange(double low, double high);

}  // namespace kelma::ui
