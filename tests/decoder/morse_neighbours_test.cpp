// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/detail/morse_neighbours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelma::detail {
namespace {

std::string Neighbours(char16_t read) {
    std::string text;
    for (const MorseNeighbour& neighbour : HexNeighbours(read)) {
        text += static_cast<char>(neighbour.digit);
        text += std::to_string(neighbour.cost);
    }
    return text;
}

TEST(MorseNeighbours, HexDigitsOneSlipAway) {
    const struct {
        char16_t read;
        const char* neighbours;  // digit then cost, in digit order
    } cases[] = {
        {u'O', "02"},          // --- against -----: a run of dashes miscounted
        {u'T', "02A1E1"},      // - : five dashes, dot dash, or turned into a dot
        {u'I', "52A1D1E1"},    // .. : five dots, .-, -.., .
        {u'S', "52B1D1E2F1"},  // ... : ....., -..., -.., ., ..-.
        {u'5', "4161E2"},      // ..... : ....-, -...., .
        {u'\t', ""},           // no Morse code at all
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Neighbours(testCase.read), testCase.neighbours)
            << static_cast<char>(testCase.read);
    }
}

TEST(MorseNeighbours, DigitsRunTogetherOrApart) {
    EXPECT_EQ(HexPairsReadAs(u'B'), std::vector<std::u16string>{u"DE"});
    EXPECT_EQ(HexPairsReadAs(u'6'), std::vector<std::u16string>{u"BE"});
    EXPECT_EQ(HexPairsReadAs(u'I'), std::vector<std::u16string>{u"EE"});
    EXPECT_EQ(HexPairsReadAs(u'0'), std::vector<std::u16string>{});
    EXPECT_EQ(HexDigitReadAs(u'D', u'E'), u'B');
    EXPECT_EQ(HexDigitReadAs(u'T', u'H'), u'6');
    EXPECT_EQ(HexDigitReadAs(u'E', u'E'), std::nullopt);  // I is no hex digit
    EXPECT_EQ(HexDigitReadAs(u'\t', u'E'), std::nullopt);
}

}  // namespace
}  // namespace kelma::detail
