// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/fast_frame_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kelma {
namespace {

// Checks that RecordLength gives exactly the number of bytes that Write produces, in both formats.
// One writer only measures and another only writes, and both see the same line and frame numbers
// in the same order, so the measured length cannot lean on an earlier Write. The payload stays the
// same, which leaves the two numbers as the cause of any change in length.
struct NumbersCase {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> lineAndFrame;
};

void PrintTo(const NumbersCase& row, std::ostream* out) {
    *out << row.name;
}

class RecordLengthTest : public testing::TestWithParam<NumbersCase> {};

// An input held back is placed by the lengths alone, so a length one off shifts every record
// of the inputs after it.
TEST_P(RecordLengthTest, IsWhatTheRecordTakes) {
    // The three members are filled by hand and must agree: the first sixteen hex digits of the
    // text pair up into the eight analog bytes, 38 to 2E, and the last five are the digit fields.
    HexPayload payload;
    const std::string text = "387367C6FCCFEC2E27574";
    std::copy(text.begin(), text.end(), payload.text.begin());
    payload.analogFields = {0x38, 0x73, 0x67, 0xC6, 0xFC, 0xCF, 0xEC, 0x2E};
    payload.digitFields = {0x2, 0x7, 0x5, 0x7, 0x4};
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::JsonLines}) {
        FastFrameWriter sizer(format, "pass.log");
        FastFrameWriter writer(format, "pass.log");
        std::string out(writer.MaxRecordLength(), '\0');
        for (const auto& [line, frame] : GetParam().lineAndFrame) {
            const char* end = writer.Write(out.data(), line, frame, payload);
            EXPECT_EQ(sizer.RecordLength(line, frame, payload),
                      static_cast<std::size_t>(end - out.data()))
                << "line " << line << ", frame " << frame;
        }
    }
}

constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();

// A minus sign takes a byte too, so -10 is three long. The last row goes from eighteen digits to
// nineteen.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RecordLengthTest,
    testing::Values(NumbersCase{"AcrossPowersOfTen",
                                {{8, 1}, {9, 9}, {10, 10}, {99, 11}, {100, 99}, {101, 100}}},
                    NumbersCase{"Backwards", {{1000, 5}, {999, 4}, {10, 3}, {9, 2}}},
                    NumbersCase{"Negative", {{-1, 1}, {-10, 2}, {5, -7}, {5, 7}}},
                    NumbersCase{"Largest",
                                {{999'999'999'999'999'999, 1}, {Largest - 1, 2}, {Largest, 3}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kelma
