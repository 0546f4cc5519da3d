// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/frame_export.h"

#include "decoder/beacon_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace kelma {
namespace {

// Renders frames as CSV and JSON Lines and compares the text with what readers of the exports
// should get. Most tests wrap this one decoded payload in an ExportedFrame and pass it to Csv or
// Json, which make a new FrameExporter for each record. The parameterised suites then vary one
// part at a time: time and confidence, UTC, and the file name. The formats differ in how they show
// an absent value and how they escape text, so each case carries an expectation for both.
const TelemetryFrame WorkedExample = DecodeBeaconLine(u"00B41E209088807095A3A");

// The values stand in item order: eight analog values, twelve flags, hours and mode. The flag
// digits 9, 5 and A read as 1001, 0101 and 1010, highest bit first, and the closing digits 3 and A
// as 3 and 10.
constexpr std::string_view WorkedExampleValues =
    "-393.1888544891641,113.05339025650844,35.16483516483517,37.50915750915751,"
    "18.791208791208792,9.413919413919425,0.0366300366300365,-18.71794871794872,"
    "1,0,0,1,0,1,0,1,1,0,1,0,3,10";

// These are the same numbers as in WorkedExampleValues, keyed by column name. A change in how
// values are decoded or printed has to be made in both strings.
constexpr std::string_view WorkedExampleObject =
    "{\"battery_voltage_mv\":-393.1888544891641,\"battery_current_ma\":113.05339025650844,"
    "\"battery_temp_1_c\":35.16483516483517,\"battery_temp_2_c\":37.50915750915751,"
    "\"antenna_s_band_temp_c\":18.791208791208792,\"tx1200_temp_c\":9.413919413919425,"
    "\"board_temp_c\":0.0366300366300365,\"tx9600_temp_c\":-18.71794871794872,"
    "\"share_memory\":1,\"reservation_command\":0,\"operation_mode_flag\":0,"
    "\"kill_switch_main\":1,\"kill_switch_com\":0,\"solar_cell_x\":1,"
    "\"solar_cell_plus_y\":0,\"solar_cell_minus_y\":1,\"solar_cell_plus_z\":1,"
    "\"solar_cell_minus_z\":0,\"sw_aods\":1,\"mux_obo\":0,\"hours_since_restart\":3,"
    "\"mission_mode\":10}";

// The result is one record with its line end and no header, which CsvHeader supplies separately.
std::string Csv(std::string_view file, const ExportedFrame& frame) {
    std::string out;
    FrameExporter(ExportFormat::Csv, file).Append(out, frame);
    return out;
}

std::string Json(std::string_view file, const ExportedFrame& frame) {
    std::string out;
    FrameExporter(ExportFormat::JsonLines, file).Append(out, frame);
    return out;
}

TEST(CsvExport, HeaderNamesEveryColumnOnce) {
    // Seven columns about the record come before the 22 items. Each CSV record must fill the same
    // 29 places in this order, with absent values left as empty fields.
    EXPECT_EQ(CsvHeader(),
              "file,line,time,utc,frame,payload,confidence,battery_voltage_mv,battery_current_ma,"
              "battery_temp_1_c,battery_temp_2_c,antenna_s_band_temp_c,tx1200_temp_c,"
              "board_temp_c,tx9600_temp_c,share_memory,reservation_command,operation_mode_flag,"
              "kill_switch_main,kill_switch_com,solar_cell_x,solar_cell_plus_y,"
              "solar_cell_minus_y,solar_cell_plus_z,solar_cell_minus_z,sw_aods,mux_obo,"
              "hours_since_restart,mission_mode\n");
}

TEST(CsvExport, WritesShortestRoundTripValues) {
    // The two empty fields after the line number are time and UTC, and the one after the payload
    // is confidence.
    EXPECT_EQ(Csv("pass.log", {7, 2, u"00B41E209088807095A3A", WorkedExample}),
              "pass.log,7,,,2,00B41E209088807095A3A,," + std::string(WorkedExampleValues) + "\n");
}

struct TimingCase {
    const char* name;
    std::optional<double> time;
    std::optional<double> confidence;
    std::string_view csvTime;
    std::string_view csvConfidence;
    std::string_view jsonTime;
    std::string_view jsonConfidence;
    friend void PrintTo(const TimingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExportTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P(ExportTimingTest, WritesTimeWithTwoDecimalsAndConfidenceWithThree) {
    const TimingCase& c = GetParam();
    // UTC is left out here, so every expected record has an empty UTC field or a null next to the
    // time.
    const ExportedFrame frame{3, 1, u"00B41E209088807095A3A", WorkedExample, c.time, c.confidence};
    EXPECT_EQ(Csv("-", frame), "-,3," + std::string(c.csvTime) + ",,1,00B41E209088807095A3A," +
                                   std::string(c.csvConfidence) + "," +
                                   std::string(WorkedExampleValues) + "\n");
    EXPECT_EQ(Json("-", frame),
              "{\"file\":\"-\",\"line\":3,\"time\":" + std::string(c.jsonTime) +
                  ",\"utc\":null,\"frame\":1,\"payload\":\"00B41E209088807095A3A\","
                  "\"confidence\":" +
                  std::string(c.jsonConfidence) +
                  ",\"values\":" + std::string(WorkedExampleObject) + "}\n");
}

// Rounding may carry into the whole part: 3599.996 becomes 3600.00 and 0.9996 becomes 1.000. JSON
// has no notation for NaN or infinity, so both count as absent. 1e20 is written out with 21 digits
// before the point, never with an exponent, so space reserved for a time must allow for that.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTimingTest,
    testing::Values(TimingCase{"Text", std::nullopt, std::nullopt, "", "", "null", "null"},
                    TimingCase{"Recording", 12.3, 0.98149, "12.30", "0.981", "12.30", "0.981"},
                    TimingCase{"RoundsHalfUp", 3599.996, 0.9996, "3600.00", "1.000", "3600.00",
                               "1.000"},
                    TimingCase{"AtStart", 0.0, 0.0, "0.00", "0.000", "0.00", "0.000"},
                    TimingCase{"NoNumberIsAbsent", std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), "", "", "null", "null"},
                    TimingCase{"HugeStaysWhole", 1e20, 1.0, "100000000000000000000.00", "1.000",
                               "100000000000000000000.00", "1.000"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UtcCase {
    const char* name;
    std::optional<std::int64_t> utcMilliseconds;
    std::string_view csvUtc;
    std::string_view jsonUtc;
    friend void PrintTo(const UtcCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExportUtcTest : public testing::TestWithParam<UtcCase> {};

TEST_P(ExportUtcTest, WritesUtcRightAfterTime) {
    const UtcCase& c = GetParam();
    // The time is set in every case, which shows that an unknown UTC leaves the time field as it
    // is.
    const ExportedFrame frame{3,    1,   u"00B41E209088807095A3A", WorkedExample,
                              3.25, 0.5, c.utcMilliseconds};
    EXPECT_EQ(Csv("-", frame), "-,3,3.25," + std::string(c.csvUtc) +
                                   ",1,00B41E209088807095A3A,0.500," +
                                   std::string(WorkedExampleValues) + "\n");
    EXPECT_EQ(Json("-", frame),
              "{\"file\":\"-\",\"line\":3,\"time\":3.25,\"utc\":" + std::string(c.jsonUtc) +
                  ",\"frame\":1,\"payload\":\"00B41E209088807095A3A\","
                  "\"confidence\":0.500,\"values\":" +
                  std::string(WorkedExampleObject) + "}\n");
}

// The milliseconds count from the Unix epoch, and the last three digits become the fraction:
// 1772366403250 ends in .250. 253402300800000 is the first millisecond of the year 10000. In JSON
// the timestamp is a quoted string, while an unknown one is a bare null.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportUtcTest,
    testing::Values(UtcCase{"Unknown", std::nullopt, "", "null"},
                    UtcCase{"Known", 1772366403250, "2026-03-01T12:00:03.250Z",
                            "\"2026-03-01T12:00:03.250Z\""},
                    // A year of five digits has no ISO 8601 form that readers agree on.
                    UtcCase{"BeyondYear9999IsUnknown", 253402300800000, "", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuotingCase {
    const char* name;
    std::string_view file;
    std::string_view csvField;
    std::string_view jsonString;
    friend void PrintTo(const QuotingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExportQuotingTest : public testing::TestWithParam<QuotingCase> {};

TEST_P(ExportQuotingTest, QuotesFileColumn) {
    const ExportedFrame frame{1, 1, u"00B41E209088807095A3A", WorkedExample};
    // The extra character takes in the comma after the field. Without it, a field that merely
    // starts with the expected text would pass.
    EXPECT_EQ(Csv(GetParam().file, frame).substr(0, GetParam().csvField.size() + 1),
              std::string(GetParam().csvField) + ",");
    const std::string json = Json(GetParam().file, frame);
    // The cut is made at the next key rather than at the first comma, because a file name may
    // contain commas. A quote inside a name is escaped, so a name cannot produce this pattern
    // itself.
    EXPECT_EQ(json.substr(0, json.find(",\"line\"")),
              "{\"file\":" + std::string(GetParam().jsonString));
}

// The apostrophe and the quotes around a formula belong to CSV alone; the JSON string keeps the
// name unchanged. A backslash is plain text in CSV but doubled in JSON, so the byte FE shows as
// \xFE in one and \\xFE in the other. A sequence cut short, such as E2 82, is escaped byte by
// byte, and so is ED A0 80, which would encode a surrogate. Valid UTF-8 passes through in both
// formats.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportQuotingTest,
    testing::Values(
        QuotingCase{"Plain", "-", "-", "\"-\""},
        QuotingCase{"Comma", "a,b.log", "\"a,b.log\"", "\"a,b.log\""},
        QuotingCase{"Quote", "say \"hi\".log", "\"say \"\"hi\"\".log\"", "\"say \\\"hi\\\".log\""},
        QuotingCase{"LineFeed", "a\nb", "\"a\nb\"", "\"a\\u000ab\""},
        QuotingCase{"Backslash", "c:\\logs", "c:\\logs", "\"c:\\\\logs\""},
        QuotingCase{"NonAscii", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
        // A spreadsheet evaluates a cell that begins with = + - or @.
        QuotingCase{"FormulaEquals", "=1+2.log", "\"'=1+2.log\"", "\"=1+2.log\""},
        QuotingCase{"FormulaPlus", "+1.log", "\"'+1.log\"", "\"+1.log\""},
        QuotingCase{"FormulaMinus", "-2.log", "\"'-2.log\"", "\"-2.log\""},
        QuotingCase{"FormulaAt", "@SUM(A1).log", "\"'@SUM(A1).log\"", "\"@SUM(A1).log\""},
        QuotingCase{"FormulaWithQuote", "=\"x\"", "\"'=\"\"x\"\"\"", "\"=\\\"x\\\"\""},
        QuotingCase{"FormulaCharacterInside", "a=1.log", "a=1.log", "\"a=1.log\""},
        // Bytes that are not UTF-8 keep names apart that would all read x?.log.
        QuotingCase{"LoneByteNotUtf8", "x\xFE.log", "x\\xFE.log", "\"x\\\\xFE.log\""},
        QuotingCase{"Latin1Byte", "x\xE9.log", "x\\xE9.log", "\"x\\\\xE9.log\""},
        QuotingCase{"CutSequence", "\xE2\x82.log", "\\xE2\\x82.log", "\"\\\\xE2\\\\x82.log\""},
        QuotingCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\"\\\\xED\\\\xA0\\\\x80\""},
        QuotingCase{"FourByteCharacter", "\xF0\x9F\x9B\xB0", "\xF0\x9F\x9B\xB0",
                    "\"\xF0\x9F\x9B\xB0\""},
        QuotingCase{"ReplacementCharacterItself", "x\xEF\xBF\xBD", "x\xEF\xBF\xBD",
                    "\"x\xEF\xBF\xBD\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvExport, QuotesPayloadWithSpecialCharacters) {
    const std::u16string payload = u"0,B41E209088807095A3\"";
    // The 33 characters are 8 up to the payload, 24 for the payload with its outer quotes and the
    // doubled inner one, and the comma after it.
    EXPECT_EQ(Csv("-", {1, 1, payload, DecodeBeaconLine(payload)}).substr(0, 33),
              "-,1,,,1,\"0,B41E209088807095A3\"\"\",");
}

TEST(CsvExport, GuardsPayloadThatLooksLikeAFormula) {
    // A payload is whatever 21 characters a line normalises to, formulas included.
    const std::u16string payload = u"=HYPERLINK(\"x\")+00000";
    const std::string csv = Csv("-", {1, 1, payload, DecodeBeaconLine(payload)});
    // The search finds the payload's closing quote by the empty confidence field behind it, and
    // adding 1 keeps that quote in the comparison.
    EXPECT_EQ(csv.substr(0, csv.find("\",,") + 1), "-,1,,,1,\"'=HYPERLINK(\"\"x\"\")+00000\"");
    const std::string json = Json("-", {1, 1, payload, DecodeBeaconLine(payload)});
    // JSON escapes the inner quotes but adds no apostrophe, so a reader gets the payload back
    // exactly.
    EXPECT_NE(json.find("\"payload\":\"=HYPERLINK(\\\"x\\\")+00000\""), std::string::npos);
}

TEST(JsonLinesExport, WritesOneObjectPerLine) {
    // Absent values keep their keys and are written as null, so every object has the same members.
    EXPECT_EQ(Json("-", {3, 1, u"00B41E209088807095A3A", WorkedExample}),
              "{\"file\":\"-\",\"line\":3,\"time\":null,\"utc\":null,\"frame\":1,"
              "\"payload\":\"00B41E209088807095A3A\",\"confidence\":null,\"values\":" +
                  std::string(WorkedExampleObject) + "}\n");
}

TEST(JsonLinesExport, EscapesTabInPayload) {
    const std::u16string payload = u"\t5B41E209088807095A3A";
    // The escape takes exactly four hex digits, 0009, so the 5 after it is already the payload's
    // second character.
    EXPECT_NE(Json("-", {1, 1, payload, DecodeBeaconLine(payload)}).find("\"\\u00095B41E"),
              std::string::npos);
}

TEST(AppendUtf8, EncodesSurrogatePairsAndReplacesLoneOnes) {
    std::string out;
    // The first character is a surrogate pair in UTF-16 and must come out as one sequence of four
    // bytes. The lone D800 has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD, and the x
    // after it must survive.
    AppendUtf8(out, u"\U0001F6F0\xD800x");
    EXPECT_EQ(out, "\xF0\x9F\x9B\xB0\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace kelma
