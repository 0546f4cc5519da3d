// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>
#include <string_view>

namespace kelma::audio {

/// One character of the Morse alphabet: its letter and its elements, '.' for a dot and '-'
/// for a dash.
struct MorseSymbol {
    char letter;
    std::string_view elements;
};

/// Every character a station may key: letters, digits and the usual punctuation.
std::span<const MorseSymbol> MorseAlphabet();

/// The elements of `letter` (upper case), or an empty view when Morse has no such character.
std::string_view MorseElements(char letter);

}  // namespace kelma::audio
