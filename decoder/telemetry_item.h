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

/// Where an item's value stands in a payload.
struct PayloadField {
    std::uint8_t position;  ///< 1-based position of the field's first character
    std::uint8_t width;     ///< 2 hex digits for analog items, 1 for the others
    std::uint8_t bit;       ///< a flag's bit in its digit (8, 4, 2 or 1); 0 for the others

    friend constexpr bool operator==(const PayloadField&, const PayloadField&) = default;
};

struct TelemetryItem {
    std::int16_t number;
    std::u16string_view name;
    std::u16string_view unit;  ///< empty for items without a unit
    ItemKind kind;
    PayloadField field;
    /// The item's column in exported records: unique, and never changed once published,
    /// since stations' scripts and databases refer to it.
    std::string_view column;
};

inline constexpr int ItemCount = 22;
inline constexpr int AnalogItemCount = 8;

namespace detail {
constexpr PayloadField HexPairField(int item) {
    return {static_cast<std::uint8_t>(2 * item - 1), 2, 0};
}
constexpr PayloadField FlagField(int position, int bit) {
    return {static_cast<std::uint8_t>(position), 1, static_cast<std::uint8_t>(bit)};
}
constexpr PayloadField DigitField(int position) {
    return {static_cast<std::uint8_t>(position), 1, 0};
}
}  // namespace detail

/// The 22 items in beacon order. Index 0 holds item 1: use `CatalogueItem` for 1-based access.
/// The spellings of the names are the beacon documentation's own, oddities included (two
/// blanks in item 4, "switch" in item 12, no sign in item 14, items 11 and 22 sharing a
/// name): stations compare them with other tools' output. Visible here so that the decoder's
/// loop over the items unrolls into fixed field reads.
inline constexpr std::array<TelemetryItem, ItemCount> ItemCatalogue = {{
    {1, u"Battery Voltage", u"mV", ItemKind::Analog, detail::HexPairField(1), "battery_voltage_mv"},
    {2, u"Battery Current", u"mA", ItemKind::Analog, detail::HexPairField(2), "battery_current_ma"},
    {3, u"Battery Temp_1", u"C", ItemKind::Analog, detail::HexPairField(3), "battery_temp_1_c"},
    {4, u"Battery  Temp_2", u"C", ItemKind::Analog, detail::HexPairField(4), "battery_temp_2_c"},
    {5, u"Antenna S-Band Temp", u"C", ItemKind::Analog, detail::HexPairField(5),
     "antenna_s_band_temp_c"},
    {6, u"1200TX Temp", u"C", ItemKind::Analog, detail::HexPairField(6), "tx1200_temp_c"},
    {7, u"Board Temp", u"C", ItemKind::Analog, detail::HexPairField(7), "board_temp_c"},
    {8, u"9600TX Temp", u"C", ItemKind::Analog, detail::HexPairField(8), "tx9600_temp_c"},
    {9, u"Share Memory", u"", ItemKind::Flag, detail::FlagField(17, 8), "share_memory"},
    {10, u"Reservation Command", u"", ItemKind::Flag, detail::FlagField(17, 4),
     "reservation_command"},
    {11, u"Operation Mode", u"", ItemKind::Flag, detail::FlagField(17, 2), "operation_mode_flag"},
    {12, u"Kill switch MAIN", u"", ItemKind::Flag, detail::FlagField(17, 1), "kill_switch_main"},
    {13, u"Kill Switch COM", u"", ItemKind::Flag, detail::FlagField(18, 8), "kill_switch_com"},
    {14, u"Solar Cell X", u"", ItemKind::Flag, detail::FlagField(18, 4), "solar_cell_x"},
    {15, u"Solar Cell +Y", u"", ItemKind::Flag, detail::FlagField(18, 2), "solar_cell_plus_y"},
    {16, u"Solar Cell -Y", u"", ItemKind::Flag, detail::FlagField(18, 1), "solar_cell_minus_y"},
    {17, u"Solar Cell +Z", u"", ItemKind::Flag, detail::FlagField(19, 8), "solar_cell_plus_z"},
    {18, u"Solar Cell -Z", u"", ItemKind::Flag, detail::FlagField(19, 4), "solar_cell_minus_z"},
    {19, u"SW_AODS", u"", ItemKind::Flag, detail::FlagField(19, 2), "sw_aods"},
    {20, u"MUX_OBO", u"", ItemKind::Flag, detail::FlagField(19, 1), "mux_obo"},
    {21, u"Time (hr from restart)", u"", ItemKind::HoursCounter, detail::DigitField(20),
     "hours_since_restart"},
    {22, u"Operation Mode", u"", ItemKind::MissionMode, detail::DigitField(21), "mission_mode"},
}};

/// Item `number`, 1 to 22.
const TelemetryItem& CatalogueItem(int number);

/// "Name [unit]", or the name alone for an item without a unit; trailing blanks of the name
/// are dropped, inner ones kept. The chart's caption.
std::u16string ItemCaption(int number);

}  // namespace kelma
