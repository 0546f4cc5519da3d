// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelma {

/// How the beacon encodes an item, and so how its value is read and shown.
enum class ItemKind { Analog, Flag, HoursCounter, MissionMode };

struct TelemetryItem {
    std::int16_t number;
    std::u16string_view name;
    std::u16string_view unit;  ///< empty for items without a unit
    ItemKind kind;
};

inline constexpr int ItemCount = 22;
inline constexpr int AnalogItemCount = 8;

/// The 22 items in beacon order. Index 0 holds item 1: use `CatalogueItem` for 1-based access.
extern const std::array<TelemetryItem, ItemCount> ItemCatalogue;

/// Item `number`, 1 to 22.
const TelemetryItem& CatalogueItem(int number);

/// "Name [unit]", or the name alone for an item without a unit; trailing blanks of the name
/// are dropped, inner ones kept. The chart and the batch decoder's column headers both use it.
std::u16string ItemCaption(int number);

}  // namespace kelma
