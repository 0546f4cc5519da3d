// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// Which hex digits a Morse copy may have turned into another character. The beacon keys its
// frame in hex digits, so these are the readings a wrong character of a frame may stand for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelma::detail {

/// The dots ('.') and dashes ('-') of an upper-case letter, digit or common sign; empty for
/// a character Morse has no code for.
std::string_view MorseCode(char16_t character);

struct MorseNeighbour {
    char16_t digit;
    /// 1 when the codes differ in one element (one dot or dash more, less or turned round),
    /// 2 when one run of dots or of dashes was miscounted by more (O, three dashes, for 0,
    /// five).
    int cost;
};

/// The hex digits whose code is one small slip away from the code of `read`.
std::vector<MorseNeighbour> HexNeighbours(char16_t read);

/// Pairs of hex digits whose codes, sent with too short a gap, read as `read`.
std::vector<std::u16string> HexPairsReadAs(char16_t read);

/// The hex digit whose code is `first`'s and `second`'s run together: one digit read as two.
std::optional<char16_t> HexDigitReadAs(char16_t first, char16_t second);

}  // namespace kelma::detail
