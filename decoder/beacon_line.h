// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "telemetry_frame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelma {

/// Upper-cases the line, removes the call sign (`BeaconCallSign`), then the satellite's name
/// (`BeaconName`), then every blank (U+0020). Each removal scans left to right without overlaps, so
/// a word broken by a blank survives, and removing one word may join the letters of the next.
std::u16string NormaliseBeaconLine(std::u16string_view line);

/// A digit of a clean payload: normalised payloads hold upper-case hex digits only.
constexpr bool IsHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F');
}

/// The number a one- or two-character field of a payload stands for, read as hexadecimal
/// with an optional "0X" or "&H" prefix. Blanks, tabs and line feeds are skipped; reading
/// stops at the first other non-hex character. A field that holds no number gives 0.
std::int16_t HexFieldValue(std::u16string_view field);

/// Converts a normalised payload of `PayloadLength` characters into engineering values.
/// Characters that are not hex digits decode to whatever `HexFieldValue` makes of them.
TelemetryFrame DecodeBeaconLine(std::u16string_view payload);

}  // namespace kelma
