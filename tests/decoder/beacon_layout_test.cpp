// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/beacon_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace kelma {
namespace {

using Catalogue = std::array<TelemetryItem, ItemCount>;
using Check = bool (*)(layout_check::Items);

// Catalogue numbers run from 1 and the array from 0, so number 22 is element 21. A number of 0
// would turn into a huge index, and operator[] does not check it.
TelemetryItem& Item(Catalogue& items, int number) {
    return items[static_cast<std::size_t>(number - 1)];
}

/// A row of the description gone wrong, and the check that must refuse it: each is a shape
/// the fast reader, the fast writer or the readout would decode wrongly without a word.
struct BrokenRow {
    std::string_view name;
    // A plain function pointer is enough, since the lambdas below capture nothing; each one edits
    // in place the copy it is handed.
    void (*breakRow)(Catalogue&);
    Check refusedBy;
    friend void PrintTo(const BrokenRow& row, std::ostream* out) { *out << row.name; }
};

class LayoutCheckTest : public testing::TestWithParam<BrokenRow> {};

TEST_P(LayoutCheckTest, RefusesTheBrokenRow) {
    // A copy, so that the damage done by one row does not reach the next.
    Catalogue items = ItemCatalogue;
    GetParam().breakRow(items);
    EXPECT_FALSE(GetParam().refusedBy(items));
    // The same check must pass the intact catalogue; without this, a check that refuses everything
    // would satisfy the line above.
    EXPECT_TRUE(GetParam().refusedBy(ItemCatalogue));
}

// Item 22 holds character 21, the last: moved to 22 it leaves that character without an owner, and
// moved to 20 it lands on the digit of item 21. field.bit is a mask, not an index, so 3 means bits
// 1 and 2 together.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayoutCheckTest,
    testing::Values(
        BrokenRow{"PayloadCharacterThatNoFieldHolds",
                  [](Catalogue& items) { Item(items, 22).field.position = 22; },
                  &layout_check::GroupsTileThePayload},
        BrokenRow{"DigitSharedByItemsThatAreNotFlags",
                  [](Catalogue& items) { Item(items, 22).field.position = 20; },
                  &layout_check::ItemsKeepTheirOrder},
        BrokenRow{"FlagAfterTheDigitsOfOneItem",
                  [](Catalogue& items) {
                      // The new item is complete in itself, with one bit and both words, so what
                      // is wrong is its place: a flag after item 21, which is a whole digit.
                      Item(items, 22) = detail::FlagItem(22, u"Flag", "flag", 21, 8, {"ON", "OFF"});
                  },
                  &layout_check::ItemsKeepTheirOrder},
        BrokenRow{"ItemOutOfNumberOrder", [](Catalogue& items) { Item(items, 5).number = 6; },
                  &layout_check::ItemsKeepTheirOrder},
        BrokenRow{"TwoFlagsOfADigitOnOneBit",
                  [](Catalogue& items) { Item(items, 10).field.bit = 8; },
                  &layout_check::FlagsHaveBitsOfTheirOwn},
        BrokenRow{"FlagOnTwoBits", [](Catalogue& items) { Item(items, 9).field.bit = 3; },
                  &layout_check::FlagsHaveBitsOfTheirOwn},
        BrokenRow{"AnalogItemWithoutItsConversion",
                  [](Catalogue& items) { Item(items, 2).formula = nullptr; },
                  &layout_check::ItemsAreComplete},
        BrokenRow{"FlagWithoutItsWords", [](Catalogue& items) { Item(items, 14).words = {}; },
                  &layout_check::ItemsAreComplete},
        BrokenRow{"FlagWithAWordForOneStateOnly",
                  [](Catalogue& items) { Item(items, 20).words.whenClear = {}; },
                  &layout_check::ItemsAreComplete}),
    [](const testing::TestParamInfo<BrokenRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
