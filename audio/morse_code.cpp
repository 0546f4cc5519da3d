// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "morse_code.h"

#include <array>

namespace kelma::audio {

namespace {

// Keeps the Morse alphabet as one constant table, handed out whole for matching elements to a
// letter and scanned here for the reverse. The declared count must match the entries: a slot left
// unfilled would hold a null letter with no elements.
constexpr std::array<MorseSymbol, 47> Alphabet{{
    {'A', ".-"},      {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},    {'E', "."},
    {'F', "..-."},    {'G', "--."},    {'H', "...."},   {'I', ".."},     {'J', ".---"},
    {'K', "-.-"},     {'L', ".-.."},   {'M', "--"},     {'N', "-."},     {'O', "---"},
    {'P', ".--."},    {'Q', "--.-"},   {'R', ".-."},    {'S', "..."},    {'T', "-"},
    {'U', "..-"},     {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},   {'Y', "-.--"},
    {'Z', "--.."},    {'0', "-----"},  {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},   {'5', "....."},  {'6', "-...."},  {'7', "--..."},  {'8', "---.."},
    {'9', "----."},   {'.', ".-.-.-"}, {',', "--..--"}, {'?', "..--.."}, {'/', "-..-."},
    {'=', "-...-"},   {'+', ".-.-."},  {'-', "-....-"}, {'(', "-.--."},  {')', "-.--.-"},
    {'\'', ".----."}, {':', "---..."},
}};

}  // namespace

std::span<const MorseSymbol> MorseAlphabet() {
    // The table has static storage and its views point at string literals, so the span stays valid
    // throughout the run.
    return Alphabet;
}

std::string_view MorseElements(char letter) {
    for (const MorseSymbol& symbol : Alphabet) {
        if (symbol.letter == letter) {
            return symbol.elements;
        }
    }
    // Lower case ends up here too, since letters are compared exactly: 'A' gives ".-", 'a'
    // nothing.
    return {};
}

}  // namespace kelma::audio
