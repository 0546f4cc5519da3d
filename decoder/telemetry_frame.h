// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "telemetry_item.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace kelma {

/// The engineering values of one beacon line, by item number 1 to `ItemCount`. A frame that was
/// never written reads 0 for every item.
class TelemetryFrame {
  public:
    double Value(int item) const { return m_values[Index(item)]; }
    void SetValue(int item, double value) { m_values[Index(item)] = value; }

    friend bool operator==(const TelemetryFrame&, const TelemetryFrame&) = default;

  private:
    static std::size_t Index(int item) {
        assert(item >= 1 && item <= ItemCount);
        return static_cast<std::size_t>(item - 1);
    }

    std::array<double, ItemCount> m_values{};
};

}  // namespace kelma
