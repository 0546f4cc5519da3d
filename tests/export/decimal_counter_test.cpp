// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/decimal_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kelma {
namespace {

// Feeds sequences of numbers to a DecimalCounter and compares each text with std::to_string. One
// counter serves a whole sequence, because the step from the number before is what is under test:
// ones, carries, large jumps, steps back and repeats. The output buffer is new for each number, so
// digits left by an earlier call cannot hide one that Put failed to write.
struct CounterCase {
    const char* name;
    std::vector<std::uint64_t> numbers;
};

void PrintTo(const CounterCase& row, std::ostream* out) {
    *out << row.name;
}

class DecimalCounterTest : public testing::TestWithParam<CounterCase> {};

TEST_P(DecimalCounterTest, WritesEachNumberAsToStringDoes) {
    DecimalCounter counter;
    for (const std::uint64_t number : GetParam().numbers) {
        // The bytes past the digits are the caller's to overwrite: they must not be read.
        std::string out(DecimalCounter::MaxLength + 4, '#');
        // Put returns the position after the last digit, and that pointer alone marks where the
        // text ends.
        char* end = counter.Put(out.data(), number);
        EXPECT_EQ(std::string(out.data(), end), std::to_string(number))
            << "after the numbers before";
    }
}

constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();

// The order within a row matters. Going from 7 to 12 carries into a new digit, 99999999 to
// 100000000 grows from eight digits to nine, and Largest to 3 shrinks from twenty digits to one.
INSTANTIATE_TEST_SUITE_P(
    Steps, DecimalCounterTest,
    testing::Values(CounterCase{"FromZeroByOnes", {0, 1, 2, 8, 9, 10, 11, 19, 20, 99, 100, 101}},
                    CounterCase{"StepsThatCarry", {7, 12, 95, 103, 999, 1000, 9999999, 10000000}},
                    CounterCase{"CarriesAcrossTheEighthDigit",
                                {99999998, 99999999, 100000000, 100000005, 100000013, 199999999,
                                 200000003}},
                    CounterCase{"StepsOfTenOrMore", {1, 11, 40, 1040, 99999999, 100000009}},
                    CounterCase{"Backwards", {500, 499, 10, 9, 0, 12}},
                    CounterCase{"SixteenDigitsAndMore",
                                {9999999999999998, 9999999999999999, 10000000000000000,
                                 10000000000000001, Largest - 1, Largest, 3, 4}},
                    CounterCase{"RepeatedNumber", {42, 42, 43, 43}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kelma
