// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/telemetry_item.h"

#include "decoder/telemetry_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <set>
#include <string_view>

namespace kelma {
namespace {

// Checks the table of telemetry items: numbers, units, kinds, column names and the place of each
// item's digits in the payload. Some tests look items up by number through CatalogueItem, others
// walk ItemCatalogue itself, and the tiling test carries a position and a bit mask along that
// walk, so it also depends on the order of the array. The caption cases and the frame test use the
// same numbers, which start at 1. The tests share no changing state and may run in any order.
TEST(ItemCatalogue, NumbersItemsInBeaconOrder) {
    for (int number = 1; number <= ItemCount; ++number) {
        EXPECT_EQ(CatalogueItem(number).number, number);
    }
}

TEST(ItemCatalogue, OnlyAnalogItemsHaveUnits) {
    for (int number = 1; number <= ItemCount; ++number) {
        const TelemetryItem& item = CatalogueItem(number);
        // Both checks split the catalogue at AnalogItemCount: item 8 must be analog and have a
        // unit, item 9 must be neither analog nor have one.
        EXPECT_EQ(item.unit.empty(), number > AnalogItemCount) << "item " << number;
        EXPECT_EQ(item.kind == ItemKind::Analog, number <= AnalogItemCount) << "item " << number;
    }
}

TEST(ItemCatalogue, ItemsElevenAndTwentyTwoShareTheirName) {
    // A name is therefore no key to an item. The columns tell these two apart: operation_mode_flag
    // and mission_mode.
    EXPECT_EQ(CatalogueItem(11).name, CatalogueItem(22).name);
    EXPECT_EQ(CatalogueItem(11).name, u"Operation Mode");
}

TEST(ItemCatalogue, ColumnNamesAreUniqueAndStable) {
    // Stations' scripts and databases refer to these: a change breaks them.
    constexpr std::array<std::string_view, ItemCount> Published = {"battery_voltage_mv",
                                                                   "battery_current_ma",
                                                                   "battery_temp_1_c",
                                                                   "battery_temp_2_c",
                                                                   "antenna_s_band_temp_c",
                                                                   "tx1200_temp_c",
                                                                   "board_temp_c",
                                                                   "tx9600_temp_c",
                                                                   "share_memory",
                                                                   "reservation_command",
                                                                   "operation_mode_flag",
                                                                   "kill_switch_main",
                                                                   "kill_switch_com",
                                                                   "solar_cell_x",
                                                                   "solar_cell_plus_y",
                                                                   "solar_cell_minus_y",
                                                                   "solar_cell_plus_z",
                                                                   "solar_cell_minus_z",
                                                                   "sw_aods",
                                                                   "mux_obo",
                                                                   "hours_since_restart",
                                                                   "mission_mode"};
    std::set<std::string_view> seen;
    for (const TelemetryItem& item : ItemCatalogue) {
        // The expected column is chosen by the item's own number, not by its place in the walk.
        // Numbers start at 1 and the array at 0, so item 22 is held against Published[21].
        EXPECT_EQ(item.column, Published[static_cast<std::size_t>(item.number - 1)]);
        // insert returns false as its second member when the column is already in the set, so a
        // duplicate fails at the second item that uses it.
        EXPECT_TRUE(seen.insert(item.column).second) << item.column;
    }
}

TEST(ItemCatalogue, FieldsTileThePayloadInBeaconOrder) {
    // Eight two-digit analog fields, then three flag digits of four bits each (8 first),
    // then the hours digit and the mode digit.
    std::size_t nextPosition = 1;
    // This is a mask within one hex digit, not a bit index: it runs 8, 4, 2, 1.
    int nextBit = 8;
    for (const TelemetryItem& item : ItemCatalogue) {
        const PayloadField field = item.field;
        if (item.kind == ItemKind::Flag) {
            EXPECT_EQ(field, (PayloadField{static_cast<std::uint8_t>(nextPosition), 1,
                                           static_cast<std::uint8_t>(nextBit)}))
                << "item " << item.number;
            // Halving 1 gives 0, which marks the digit as used up. Twelve flags starting at
            // position 17 therefore end with bit 1 of position 19, and the hours digit follows at
            // 20.
            nextBit /= 2;
            if (nextBit == 0) {
                nextBit = 8;
                ++nextPosition;
            }
            // The position has already moved on where it had to. Falling through would check the
            // flag a second time, as a whole digit with mask 0.
            continue;
        }
        const std::uint8_t width = item.kind == ItemKind::Analog ? 2 : 1;
        EXPECT_EQ(field, (PayloadField{static_cast<std::uint8_t>(nextPosition), width, 0}))
            << "item " << item.number;
        nextPosition += width;
    }
    // Positions start at 1, so this is one past the end: 8 * 2 analog digits, 3 flag digits and 2
    // single digits make 21 characters.
    EXPECT_EQ(nextPosition, 22u);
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

// The two blanks in item 4's name must reach the caption unchanged. Items without a unit get
// neither brackets nor a trailing blank.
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
