// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// What the beacon sends, in one place: its words, and each item with its field, its
// conversion and its words. The normaliser, the fast scanner and its tables, the diagnosis,
// the audio grammar, the readout and the exporters all read their layout from here (through
// `beacon_layout.h`), so that an item is added by adding its row.

#include <array>
#include <cstdint>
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

/// An analog item's engineering value from its reading: the field's value times 16, since
/// the field carries the top eight bits of a twelve-bit reading.
using AnalogFormula = double (*)(double reading);

/// How a flag reads, set and clear.
struct StatusWords {
    std::string_view whenSet;
    std::string_view whenClear;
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
    AnalogFormula formula = nullptr;  ///< analog items only
    StatusWords words{};              ///< flags only
};

/// A value of the mission mode item, with what the readout shows for it.
struct MissionMode {
    int value;
    std::string_view text;
};

/// The words every beacon line holds besides its payload, in upper case.
inline constexpr char BeaconCallSign[] = "QX7KVN";
inline constexpr char BeaconName[] = "KELMA";

namespace detail {

constexpr TelemetryItem AnalogItem(int number, std::u16string_view name, std::u16string_view unit,
                                   std::string_view column, AnalogFormula formula) {
    // Analog items lead the payload, one pair of hex digits each, in item order.
    const PayloadField field{static_cast<std::uint8_t>(2 * number - 1), 2, 0};
    return {
        static_cast<std::int16_t>(number), name, unit, ItemKind::Analog, field, column, formula};
}

constexpr TelemetryItem FlagItem(int number, std::u16string_view name, std::string_view column,
                                 int position, int bit, StatusWords words) {
    const PayloadField field{static_cast<std::uint8_t>(position), 1,
                             static_cast<std::uint8_t>(bit)};
    return {static_cast<std::int16_t>(number),
            name,
            u"",
            ItemKind::Flag,
            field,
            column,
            nullptr,
            words};
}

constexpr TelemetryItem DigitItem(int number, std::u16string_view name, ItemKind kind,
                                  std::string_view column, int position) {
    const PayloadField field{static_cast<std::uint8_t>(position), 1, 0};
    return {static_cast<std::int16_t>(number), name, u"", kind, field, column};
}

// The conversions as the beacon documentation gives them, operation for operation: a
// reordering would change the last bit of some values, and stations compare them.
constexpr double BatteryVoltage(double t) {
    return (3000.0 * (t / 4095.0) - 127.0) / 0.323;
}
constexpr double BatteryCurrent(double t) {
    return (3000.0 * (t / 4094.0) - 2048.0) / 0.552;
}
constexpr double BatteryTemperature(double t) {
    return (300.0 * t) / 4095.0;
}
constexpr double BoardTemperature(double t) {
    return 100.0 * ((3.0 * t) / 4095.0 - 1.5);
}

inline constexpr StatusWords SunOrEclipse{"SUN", "ECLIPSE"};
inline constexpr StatusWords NormalOrKill{"NORMAL", "KILL"};
inline constexpr StatusWords OnOrOff{"ON", "OFF"};

}  // namespace detail

/// The items in beacon order. Index 0 holds item 1: use `CatalogueItem` for 1-based access.
/// The spellings of the names are the beacon documentation's own, oddities included (two
/// blanks in item 4, "switch" in item 12, no sign in item 14, items 11 and 22 sharing a
/// name): stations compare them with other tools' output. Visible here so that the decoder's
/// loop over the items unrolls into fixed field reads.
inline constexpr auto ItemCatalogue = std::to_array<TelemetryItem>({
    detail::AnalogItem(1, u"Battery Voltage", u"mV", "battery_voltage_mv", detail::BatteryVoltage),
    detail::AnalogItem(2, u"Battery Current", u"mA", "battery_current_ma", detail::BatteryCurrent),
    detail::AnalogItem(3, u"Battery Temp_1", u"C", "battery_temp_1_c", detail::BatteryTemperature),
    detail::AnalogItem(4, u"Battery  Temp_2", u"C", "battery_temp_2_c", detail::BatteryTemperature),
    detail::AnalogItem(5, u"Antenna S-Band Temp", u"C", "antenna_s_band_temp_c",
                       detail::BoardTemperature),
    detail::AnalogItem(6, u"1200TX Temp", u"C", "tx1200_temp_c", detail::BoardTemperature),
    detail::AnalogItem(7, u"Board Temp", u"C", "board_temp_c", detail::BoardTemperature),
    detail::AnalogItem(8, u"9600TX Temp", u"C", "tx9600_temp_c", detail::BoardTemperature),
    detail::FlagItem(9, u"Share Memory", "share_memory", 17, 8, {"NORMAL", "ABNORMAL"}),
    detail::FlagItem(10, u"Reservation Command", "reservation_command", 17, 4,
                     {"RESERVE", "NOTHING"}),
    detail::FlagItem(11, u"Operation Mode", "operation_mode_flag", 17, 2, {"MISSION", "NOMINAL"}),
    detail::FlagItem(12, u"Kill switch MAIN", "kill_switch_main", 17, 1, detail::NormalOrKill),
    detail::FlagItem(13, u"Kill Switch COM", "kill_switch_com", 18, 8, detail::NormalOrKill),
    detail::FlagItem(14, u"Solar Cell X", "solar_cell_x", 18, 4, detail::SunOrEclipse),
    detail::FlagItem(15, u"Solar Cell +Y", "solar_cell_plus_y", 18, 2, detail::SunOrEclipse),
    detail::FlagItem(16, u"Solar Cell -Y", "solar_cell_minus_y", 18, 1, detail::SunOrEclipse),
    detail::FlagItem(17, u"Solar Cell +Z", "solar_cell_plus_z", 19, 8, detail::SunOrEclipse),
    detail::FlagItem(18, u"Solar Cell -Z", "solar_cell_minus_z", 19, 4, detail::SunOrEclipse),
    detail::FlagItem(19, u"SW_AODS", "sw_aods", 19, 2, detail::OnOrOff),
    detail::FlagItem(20, u"MUX_OBO", "mux_obo", 19, 1, detail::OnOrOff),
    detail::DigitItem(21, u"Time (hr from restart)", ItemKind::HoursCounter, "hours_since_restart",
                      20),
    detail::DigitItem(22, u"Operation Mode", ItemKind::MissionMode, "mission_mode", 21),
});

/// The mission modes the readout names. The beacon documentation's own wording, spelling
/// slips included: stations match on it.
inline constexpr auto MissionModes = std::to_array<MissionMode>({
    {0, "HVSA Discharge Count or V-I Measurement"},
    {1, "HVSA + OBO Simple Waveform Capture + Counter or Full Waveform Capture + Counter"},
    {3,
     "HVSA + OBO + AVC Simple Waveform Capture + AVC + Counter or Full Waveform Capture + "
     "AVC + Counter"},
    {5, "HVSA + VAT + OBO Waveform Capture + Counter"},
    {6, "HVSA + VAT + OBO + AVC Waveform Capture + AVC + Counter"},
    {7, "AVC AVC Reference Picture Mode"},
    {8, "DLP, PEC Normal Measurement"},
    {9, "DLP + HVSA, ELF + HVSA, VAT + HVSA Measurment with High Voltage Source"},
    {10, "CAM Timer, Target, Nomal Mode"},
    {11, "SNG"},
    {12, "S-band Downlink"},
    {13, "S-band processing"},
    {14, "Nominal"},
});

}  // namespace kelma
