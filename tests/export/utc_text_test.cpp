// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/utc_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kelma {
namespace {

// Checks AppendUtcText against a table of moments and their expected ISO 8601 text. Each row
// becomes a test that appends to a string which already holds something and then compares only
// what was added. Moments outside the years 0000 to 9999 stand in the table with an empty text.
struct UtcTextCase {
    const char* name;
    std::int64_t unixMilliseconds;
    std::string_view text;
    friend void PrintTo(const UtcTextCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class UtcTextTest : public testing::TestWithParam<UtcTextCase> {};

TEST_P(UtcTextTest, WritesIsoDateTimeWithMilliseconds) {
    // Appended after what the record holds already.
    std::string out = "x";
    AppendUtcText(out, GetParam().unixMilliseconds);
    EXPECT_EQ(out.front(), 'x');
    // Cutting off the seed leaves just the appended part, so an empty expected text means that
    // nothing at all was added.
    EXPECT_EQ(std::string_view(out).substr(1), GetParam().text);
}

// 2100 divides by 100 but not by 400, so a plain every-fourth-year rule would give 29 February for
// CenturyNotLeap. The moment -1 needs division that rounds down: day -1 and millisecond 86399999
// of it, not day 0 and millisecond -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtcTextTest,
    testing::Values(UtcTextCase{"Epoch", 0, "1970-01-01T00:00:00.000Z"},
                    UtcTextCase{"Pass", 1772366403250, "2026-03-01T12:00:03.250Z"},
                    UtcTextCase{"LeapDay", 1709251199999, "2024-02-29T23:59:59.999Z"},
                    UtcTextCase{"CenturyNotLeap", 4107542400000, "2100-03-01T00:00:00.000Z"},
                    // Before 1970 the day and the milliseconds still count forward.
                    UtcTextCase{"BeforeEpoch", -1, "1969-12-31T23:59:59.999Z"},
                    UtcTextCase{"FirstYear", -62167219200000, "0000-01-01T00:00:00.000Z"},
                    UtcTextCase{"LastYear", 253402300799999, "9999-12-31T23:59:59.999Z"},
                    UtcTextCase{"AfterLastYear", 253402300800000, ""},
                    UtcTextCase{"BeforeFirstYear", -62167219200001, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
