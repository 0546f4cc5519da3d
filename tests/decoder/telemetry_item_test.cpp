// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/telemetry_item.h"

#include "decoder/telemetry_frame.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kelma {
namespace {

TEST(ItemCatalogue, NumbersItemsInBeaconOrder) {
    for (int number = 1; number <= ItemCount; ++number) {
        EXPECT_EQ(CatalogueItem(number).number, number);
    }
}

TEST(ItemCatalogue, OnlyAnalogItemsHaveUnits) {
    for (int number = 1; number <= ItemCount; ++number) {
        const TelemetryItem& item = CatalogueItem(number);
        EXPECT_EQ(item.unit.empty(), number > AnalogItemCount) << "item " << number;
        EXPECT_EQ(item.kind == ItemKind::Analog, number <= AnalogItemCount) << "item " << number;
    }
}

TEST(ItemCatalogue, ItemsElevenAndTwentyTwoShareTheirName) {
    EXPECT_EQ(CatalogueItem(11).name, CatalogueItem(22).name);
    EXPECT_EQ(CatalogueItem(11).name, u"Operation Mode");
}

struct CaptionCase {
    int item;
    std::u16string_view caption;
    friend void PrintTo(const CaptionCase& testCase, std::ostream* out) {
        *out << "item " << testCase.item;
    }
};

class ItemCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ItemCaptionTest, JoinsNameAndUnit) {
    EXPECT_EQ(ItemCaption(GetParam().item), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemCaptionTest,
    testing::Values(CaptionCase{1, u"Battery Voltage [mV]"}, CaptionCase{4, u"Battery  Temp_2 [C]"},
                    CaptionCase{9, u"Share Memory"}, CaptionCase{12, u"Kill switch MAIN"},
                    CaptionCase{14, u"Solar Cell X"}, CaptionCase{22, u"Operation Mode"}));

TEST(TelemetryFrame, ReadsZeroBeforeAnyWrite) {
    const TelemetryFrame frame;
    for (int item = 1; item <= ItemCount; ++item) {
        EXPECT_EQ(frame.Value(item), 0.0);
    }
}

}  // namespace
}  // namespace kelma
