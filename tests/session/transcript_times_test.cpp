// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/transcript_times.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelma {
namespace {

struct ShiftCase {
    std::string name;
    std::int64_t line;
    std::int64_t delta;
    /// Line → the line of the transcript (2 to 5, begun at seconds 20 to 50) found there.
    std::map<std::int64_t, std::int64_t> expected;
};

void PrintTo(const ShiftCase& row, std::ostream* out) {
    *out << row.name;
}

class TranscriptTimesShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(TranscriptTimesShift, MovesTheLinesAfterTheEditOnly) {
    TranscriptTimes times;
    for (std::int64_t line = 2; line <= 5; ++line) {
        times.Set(line, static_cast<double>(line * 10));
    }
    times.Shift(GetParam().line, GetParam().delta);
    for (std::int64_t line = 1; line <= 9; ++line) {
        const auto found = GetParam().expected.find(line);
        const std::optional<double> want =
            found == GetParam().expected.end()
                ? std::nullopt
                : std::optional<double>(static_cast<double>(found->second * 10));
        EXPECT_EQ(times.Seconds(line), want) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptTimesShift,
    testing::Values(ShiftCase{"NoChange", 3, 0, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
                    ShiftCase{"LinesAddedAbove", 1, 2, {{4, 2}, {5, 3}, {6, 4}, {7, 5}}},
                    ShiftCase{"LineAddedInside", 3, 1, {{2, 2}, {3, 3}, {5, 4}, {6, 5}}},
                    ShiftCase{"LineAddedAfterTheLast", 5, 1, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
                    // Joining lines 3 and 4: line 4 is gone, line 3 keeps its time.
                    ShiftCase{"LineJoinedToTheOneAbove", 3, -1, {{2, 2}, {3, 3}, {4, 5}}},
                    ShiftCase{"LinesRemovedFromTheMiddle", 2, -2, {{2, 2}, {3, 5}}},
                    ShiftCase{"LineAboveJoinedToItsFirst", 1, -1, {{2, 3}, {3, 4}, {4, 5}}},
                    ShiftCase{"EverythingAfterRemoved", 1, -8, {}}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

TEST(TranscriptTimes, ClearedTableHasNoTimes) {
    TranscriptTimes times;
    EXPECT_TRUE(times.IsEmpty());
    times.Set(1, 1.5);
    EXPECT_FALSE(times.IsEmpty());
    EXPECT_EQ(times.Seconds(1), 1.5);
    times.Clear();
    EXPECT_TRUE(times.IsEmpty());
    EXPECT_EQ(times.Seconds(1), std::nullopt);
}

TEST(TranscriptTimes, ConfidenceGoesWithItsLine) {
    TranscriptTimes times;
    times.Set(2, 20, 0.75);
    times.Set(3, 30);
    times.Shift(1, 2);
    EXPECT_EQ(times.Confidence(4), 0.75);
    EXPECT_EQ(times.Seconds(4), 20);
    EXPECT_EQ(times.Confidence(5), std::nullopt) << "a line heard without one";
    EXPECT_EQ(times.Confidence(2), std::nullopt) << "the line that moved away";
}

TEST(TranscriptTimes, LineHeardAsFreeTextStaysSoUntilItReadsOtherwise) {
    TranscriptTimes times;
    times.Set(2, 20, 0.75);
    times.SetHeardAsText(2, u"QXTI TAH");
    times.Set(2, 20, 0.5);
    times.SetHeardAsText(4, u"VVV");
    EXPECT_EQ(times.LinesHeardAsText(), (std::vector<std::int64_t>{2, 4}))
        << "with a time or without";

    times.Shift(1, 1);
    EXPECT_EQ(times.LinesHeardAsText(), (std::vector<std::int64_t>{3, 5}));
    times.Shift(3, -1);  // line 4, below it, removed
    EXPECT_EQ(times.LinesHeardAsText(), (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(times.LinesHeardAsText(4, 9), (std::vector<std::int64_t>{4}));

    times.LineEdited(3, u"QXTI TAH");
    EXPECT_TRUE(times.IsHeardAsText(3)) << "an edit around it left it as it was heard";
    times.LineEdited(3, u"QXTI TAH ");
    EXPECT_FALSE(times.IsHeardAsText(3)) << "the user's own text now";
    EXPECT_EQ(times.Seconds(3), 20) << "heard when it was, all the same";

    // Listening again: the times count from a new start, the free text is still no frame.
    times.ClearTimes();
    EXPECT_EQ(times.Seconds(3), std::nullopt);
    EXPECT_EQ(times.LinesHeardAsText(), (std::vector<std::int64_t>{4}));
    times.Clear();
    EXPECT_TRUE(times.IsEmpty());
}

}  // namespace
}  // namespace kelma
