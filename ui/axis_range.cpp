// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "axis_range.h"

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

/// The step of 1, 2 or 5 times a power of ten nearest to `x`.
double NiceStep(double x) {
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double fraction = x / power;
    const double nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    return nice * power;
}

}  // namespace

AxisRange NiceAxisRange(double low, double high) {
    constexpr int TargetTicks = 5;
    // The pad keeps markers off the plot's frame; a flat series gets a band of its own.
    const double pad = high > low ? (high - low) * 0.08 : std::max(1.0, std::fabs(high) * 0.05);
    low -= pad;
    high += pad;
    const double step = NiceStep((high - low) / (TargetTicks - 1));
    const double first = std::floor(low / step);
    const double last = std::ceil(high / step);
    return {first * step, last * step, static_cast<int>(last - first) + 1};
}

}  // namespace kelma::ui
