// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/text_decoding.h"

#include "decoder/beacon_line.h"
#include "support/payload_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace kelma {
namespace {

// Decodes whole texts into a FrameStore and checks which lines become frames and where they land.
// Lines end at CR LF, and those that normalise to a payload fill the records from 1 upwards in
// line order. A run sets the counts anew but leaves the records it does not reach, which is why
// several tests decode twice into one store. Frames are told apart by item 21, the hours digit,
// which the payload helpers vary.
constexpr std::u16string_view WorkedExample = u"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A";

using test::Lines;
using test::PayloadWithHours;

struct RunCase {
    const char* name;
    std::u16string text;
    int frameCount;
    friend void PrintTo(const RunCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class DecodeTextTest : public testing::TestWithParam<RunCase> {};

TEST_P(DecodeTextTest, CountsPayloadLines) {
    FrameStore store;
    // The returned count and the stored count can both equal frameCount because no case here has
    // more payloads than the store holds.
    EXPECT_EQ(DecodeText(store, GetParam().text), GetParam().frameCount);
    EXPECT_EQ(store.FrameCount(), GetParam().frameCount);
}

// Without a CR LF between them, two payloads form one line that is too long, so neither counts.
// The cases of twenty and twenty-two characters lie on either side of the 21 that a payload needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTextTest,
    testing::Values(RunCase{"Empty", u"", 0},
                    RunCase{"OnePayloadWithoutLineEnd", std::u16string(WorkedExample), 1},
                    RunCase{"TwoPayloads",
                            std::u16string(WorkedExample) + u"\r\n" + std::u16string(WorkedExample),
                            2},
                    RunCase{"NoiseBetweenPayloads",
                            std::u16string(WorkedExample) + u"\r\nvvv de QX7KVN\r\n" +
                                std::u16string(WorkedExample),
                            2},
                    RunCase{"EndsWithLineEnd", Lines(3), 3},
                    RunCase{"LoneLfDoesNotCut", Lines(2, u"\n"), 0},
                    RunCase{"LoneCrDoesNotCut", Lines(2, u"\r"), 0},
                    RunCase{"LfCrIsNotALineEnd", Lines(2, u"\n\r"), 0},
                    RunCase{"TwentyCharacters", u"00B41E209088807095A3", 0},
                    RunCase{"TwentyTwoCharacters", u"00B41E209088807095A3AB", 0},
                    RunCase{"FullStore", Lines(100), 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeText, StoresFramesInLineOrderWithoutGaps) {
    FrameStore store;
    // Records are numbered by payload, not by line: the second payload is on the fourth line but
    // goes to record 2.
    DecodeText(store, PayloadWithHours(1) + u"\r\nnoise\r\n\r\n" + PayloadWithHours(2));
    ASSERT_EQ(store.FrameCount(), 2);
    EXPECT_EQ(store.Record(1).Value(21), 1);
    EXPECT_EQ(store.Record(2).Value(21), 2);
}

TEST(DecodeText, ShorterRunLeavesLaterRecordsOfTheLongerOne) {
    FrameStore store;
    DecodeText(store, Lines(5));
    DecodeText(store, PayloadWithHours(9) + u"\r\n" + PayloadWithHours(10));
    EXPECT_EQ(store.FrameCount(), 2);
    EXPECT_EQ(store.Record(1).Value(21), 9);
    for (int position = 3; position <= 5; ++position) {
        // Records 3 to 5 still hold the hours 2, 3 and 4 of the first run, although FrameCount now
        // says 2.
        EXPECT_EQ(store.Record(position).Value(21), position - 1);
    }
}

TEST(DecodeText, EmptyTextLeavesEveryRecord) {
    FrameStore store;
    DecodeText(store, Lines(3));
    EXPECT_EQ(DecodeText(store, u""), 0);
    EXPECT_EQ(store.Record(3).Value(21), 2);
}

TEST(DecodeText, KeepsFirstHundredAndCountsAllPayloads) {
    FrameStore store;
    DecodeText(store, Lines(250));
    EXPECT_EQ(store.FrameCount(), FrameCapacity);
    EXPECT_EQ(store.PayloadCount(), 250);
    // Hours is one hex digit and so wraps at 16: the hundredth payload carries 99 % 16 = 3.
    EXPECT_EQ(store.Record(FrameCapacity).Value(21), (FrameCapacity - 1) % 16);

    DecodeText(store, Lines(3));
    // The count belongs to the latest run and is not a sum, which would be 253.
    EXPECT_EQ(store.PayloadCount(), 3);
}

TEST(FrameStore, NeverWrittenRecordsAreZero) {
    const FrameStore store;
    EXPECT_EQ(store.FrameCount(), 0);
    EXPECT_EQ(store.Record(1), TelemetryFrame{});
    EXPECT_EQ(store.Record(FrameCapacity), TelemetryFrame{});
}

}  // namespace
}  // namespace kelma
