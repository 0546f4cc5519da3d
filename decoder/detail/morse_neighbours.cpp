// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "morse_neighbours.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kelma::detail {

namespace {

// Compares characters by their dots and dashes to find which hex digits a copied character may
// stand for. Every lookup goes through the one constant code table: a character is turned into its
// code, then the sixteen digits' codes are tested against it. Single-character slips are judged by
// element and by run, while pairs are split or joined purely by code prefix. Nothing is stored
// between calls, so they may come in any order.
struct MorseSymbol {
    char16_t character;
    std::string_view code;
};

constexpr std::array<MorseSymbol, 41> MorseTable = {{
    {u'A', ".-"},     {u'B', "-..."},  {u'C', "-.-."},   {u'D', "-.."},   {u'E', "."},
    {u'F', "..-."},   {u'G', "--."},   {u'H', "...."},   {u'I', ".."},    {u'J', ".---"},
    {u'K', "-.-"},    {u'L', ".-.."},  {u'M', "--"},     {u'N', "-."},    {u'O', "---"},
    {u'P', ".--."},   {u'Q', "--.-"},  {u'R', ".-."},    {u'S', "..."},   {u'T', "-"},
    {u'U', "..-"},    {u'V', "...-"},  {u'W', ".--"},    {u'X', "-..-"},  {u'Y', "-.--"},
    {u'Z', "--.."},   {u'0', "-----"}, {u'1', ".----"},  {u'2', "..---"}, {u'3', "...--"},
    {u'4', "....-"},  {u'5', "....."}, {u'6', "-...."},  {u'7', "--..."}, {u'8', "---.."},
    {u'9', "----."},  {u'/', "-..-."}, {u'?', "..--.."}, {u'=', "-...-"}, {u'.', ".-.-.-"},
    {u',', "--..--"},
}};

// The searches walk this order, so results come out from 0 up to F.
constexpr std::u16string_view HexDigits = u"0123456789ABCDEF";

/// True when `shorter` is `longer` with one element left out.
bool OneElementLess(std::string_view shorter, std::string_view longer) {
    if (shorter.size() + 1 != longer.size()) {
        return false;
    }
    // Skips the shared start; the rest must agree once one element of `longer` is passed over. For
    // "-.." and "-..." all three match, and both remainders are empty.
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) {
        ++i;
    }
    return shorter.substr(i) == longer.substr(i + 1);
}

bool OneElementTurned(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i] ? 1 : 0;
    }
    return differing == 1;
}

struct Run {
    char element;
    std::size_t length;
};

// Neighbouring runs always differ in element: "-..-" gives one dash, two dots, one dash.
std::vector<Run> Runs(std::string_view code) {
    std::vector<Run> runs;
    for (const char element : code) {
        if (runs.empty() || runs.back().element != element) {
            runs.push_back({element, 0});
        }
        ++runs.back().length;
    }
    return runs;
}

/// The same dots and dashes in the same order, one run of them longer or shorter.
bool OneRunMiscounted(std::string_view a, std::string_view b) {
    const std::vector<Run> runsA = Runs(a);
    const std::vector<Run> runsB = Runs(b);
    if (runsA.size() != runsB.size()) {
        return false;
    }
    // W (".--") against 1 (".----") has runs 1, 2 and 1, 4: one differs, by two. Equal codes count
    // 0 and are refused.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < runsA.size(); ++i) {
        if (runsA[i].element != runsB[i].element) {
            return false;
        }
        differing += runsA[i].length != runsB[i].length ? 1 : 0;
    }
    return differing == 1;
}

}  // namespace

// Only exact matches count, so a lower-case letter gives an empty code. The view points at a
// string literal and stays valid.
std::string_view MorseCode(char16_t character) {
    const auto* symbol =
        std::find_if(MorseTable.begin(), MorseTable.end(),
                     [&](const MorseSymbol& s) { return s.character == character; });
    return symbol == MorseTable.end() ? std::string_view() : symbol->code;
}

std::vector<MorseNeighbour> HexNeighbours(char16_t read) {
    const std::string_view readCode = MorseCode(read);
    std::vector<MorseNeighbour> neighbours;
    // An empty code would otherwise pass as E's single dot with one element left out.
    if (readCode.empty()) {
        return neighbours;
    }
    for (const char16_t digit : HexDigits) {
        const std::string_view code = MorseCode(digit);
        if (digit == read) {
            continue;
        }
        // Tested before the run count, because a lost element is often a miscounted run too: B
        // read for D must cost 1, not 2.
        if (OneElementLess(readCode, code) || OneElementLess(code, readCode) ||
            OneElementTurned(readCode, code)) {
            neighbours.push_back({digit, 1});
        } else if (OneRunMiscounted(readCode, code)) {
            neighbours.push_back({digit, 2});
        }
    }
    return neighbours;
}

std::vector<std::u16string> HexPairsReadAs(char16_t read) {
    const std::string_view readCode = MorseCode(read);
    std::vector<std::u16string> pairs;
    for (const char16_t first : HexDigits) {
        const std::string_view firstCode = MorseCode(first);
        // The first code must be a strict prefix, leaving something for the second: 6 ("-....")
        // splits into B and E. An unknown character's empty code fails here for every digit.
        if (readCode.size() <= firstCode.size() ||
            readCode.substr(0, firstCode.size()) != firstCode) {
            continue;
        }
        for (const char16_t second : HexDigits) {
            if (readCode.substr(firstCode.size()) == MorseCode(second)) {
                pairs.push_back({first, second});
            }
        }
    }
    return pairs;
}

std::optional<char16_t> HexDigitReadAs(char16_t first, char16_t second) {
    const std::string_view firstCode = MorseCode(first);
    const std::string_view secondCode = MorseCode(second);
    // With one code empty, the other digit alone would match itself.
    if (firstCode.empty() || secondCode.empty()) {
        return std::nullopt;
    }
    const std::size_t length = firstCode.size() + secondCode.size();
    for (const char16_t digit : HexDigits) {
        const std::string_view code = MorseCode(digit);
        // D ("-..") and E (".") join to "-...", which is B. Codes are distinct, so at most one
        // digit fits.
        if (code.size() == length && code.substr(0, firstCode.size()) == firstCode &&
            code.substr(firstCode.size()) == secondCode) {
            return digit;
        }
    }
    return std::nullopt;
}

}  // namespace kelma::detail
