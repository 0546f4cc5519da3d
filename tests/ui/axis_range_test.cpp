// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/axis_range.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kelma::ui {
namespace {

// Runs NiceAxisRange over a table of lowest and highest values and compares both ends and the tick
// count with the row's expected range. The one test body serves each row, and the row's name
// becomes part of the test's name.
struct RangeCase {
    const char* name;
    double low;
    double high;
    AxisRange expected;
    // GoogleTest finds this by argument-dependent lookup and prints the name, not the struct's
    // bytes.
    friend void PrintTo(const RangeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class NiceAxisRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(NiceAxisRangeTest, EndsOnRoundTicksAroundTheValues) {
    const RangeCase& testCase = GetParam();
    const AxisRange range = NiceAxisRange(testCase.low, testCase.high);
    EXPECT_DOUBLE_EQ(range.min, testCase.expected.min);
    EXPECT_DOUBLE_EQ(range.max, testCase.expected.max);
    EXPECT_EQ(range.tickCount, testCase.expected.tickCount);
    // Strictly outside, even for a value on a tick: 0 to 100 gives -20 to 120.
    EXPECT_LT(range.min, testCase.low);
    EXPECT_GT(range.max, testCase.high);
}

// Tick counts include both ends: 3900 to 4200 with 7 ticks is a step of 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, NiceAxisRangeTest,
    testing::Values(RangeCase{"battery_voltage_of_a_pass", 3925.1, 4143.04, {3900, 4200, 7}},
                    RangeCase{"negative_current", -2329.55, -2000, {-2400, -1900, 6}},
                    RangeCase{"across_zero", -3.2, 7.9, {-5, 10, 4}},
                    RangeCase{"flat_at_zero", 0, 0, {-1, 1, 5}},
                    RangeCase{"flat_at_4000", 4000, 4000, {3800, 4200, 5}},
                    RangeCase{"flat_negative", -20, -20, {-21, -19, 5}},
                    RangeCase{"a_value_on_a_tick", 0, 100, {-20, 120, 8}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma::ui
