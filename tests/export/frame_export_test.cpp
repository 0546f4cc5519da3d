// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/frame_export.h"

#include "decoder/beacon_line.h"

#include <gtest/gtest.h>

#include <string>

namespace kelma {
namespace {

const TelemetryFrame WorkedExample = DecodeBeaconLine(u"00B41E209088807095A3A");

constexpr std::string_view WorkedExampleValues =
    "-393.1888544891641,113.05339025650844,35.16483516483517,37.50915750915751,"
    "18.791208791208792,9.413919413919425,0.0366300366300365,-18.71794871794872,"
    "1,0,0,1,0,1,0,1,1,0,1,0,3,10";

std::string Csv(std::u16string_view file, const ExportedFrame& frame) {
    std::string out;
    FrameExporter(ExportFormat::Csv, file).Append(out, frame);
    return out;
}

std::string Json(std::u16string_view file, const ExportedFrame& frame) {
    std::string out;
    FrameExporter(ExportFormat::JsonLines, file).Append(out, frame);
    return out;
}

TEST(CsvExport, HeaderNamesColumnsWithCaptions) {
    const std::string header = CsvHeader();
    EXPECT_EQ(header.rfind("file,line,frame,payload,Battery Voltage [mV],Battery Current [mA],"
                           "Battery Temp_1 [C],Battery  Temp_2 [C],",
                           0),
              0u);
    EXPECT_NE(header.find(",Share Memory,"), std::string::npos);
    EXPECT_TRUE(header.ends_with(",Time (hr from restart),Operation Mode\n"));
}

TEST(CsvExport, WritesShortestRoundTripValues) {
    EXPECT_EQ(Csv(u"pass.log", {7, 2, u"00B41E209088807095A3A", WorkedExample}),
              "pass.log,7,2,00B41E209088807095A3A," + std::string(WorkedExampleValues) + "\n");
}

struct QuotingCase {
    const char* name;
    std::u16string_view file;
    std::string_view csvField;
    std::string_view jsonString;
    friend void PrintTo(const QuotingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExportQuotingTest : public testing::TestWithParam<QuotingCase> {};

TEST_P(ExportQuotingTest, QuotesFileColumn) {
    const ExportedFrame frame{1, 1, u"00B41E209088807095A3A", WorkedExample};
    EXPECT_EQ(Csv(GetParam().file, frame).substr(0, GetParam().csvField.size() + 1),
              std::string(GetParam().csvField) + ",");
    const std::string json = Json(GetParam().file, frame);
    EXPECT_EQ(json.substr(0, json.find(",\"line\"")),
              "{\"file\":" + std::string(GetParam().jsonString));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportQuotingTest,
    testing::Values(
        QuotingCase{"Plain", u"-", "-", "\"-\""},
        QuotingCase{"Comma", u"a,b.log", "\"a,b.log\"", "\"a,b.log\""},
        QuotingCase{"Quote", u"say \"hi\".log", "\"say \"\"hi\"\".log\"", "\"say \\\"hi\\\".log\""},
        QuotingCase{"LineFeed", u"a\nb", "\"a\nb\"", "\"a\\u000ab\""},
        QuotingCase{"Backslash", u"c:\\logs", "c:\\logs", "\"c:\\\\logs\""},
        QuotingCase{"NonAscii", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvExport, QuotesPayloadWithSpecialCharacters) {
    const std::u16string payload = u"0,B41E209088807095A3\"";
    EXPECT_EQ(Csv(u"-", {1, 1, payload, DecodeBeaconLine(payload)}).substr(0, 31),
              "-,1,1,\"0,B41E209088807095A3\"\"\",");
}

TEST(JsonLinesExport, WritesOneObjectPerLine) {
    EXPECT_EQ(Json(u"-", {3, 1, u"00B41E209088807095A3A", WorkedExample}),
              "{\"file\":\"-\",\"line\":3,\"frame\":1,\"payload\":\"00B41E209088807095A3A\","
              "\"values\":[" +
                  std::string(WorkedExampleValues) + "]}\n");
}

TEST(JsonLinesExport, EscapesTabInPayload) {
    const std::u16string payload = u"\t5B41E209088807095A3A";
    EXPECT_NE(Json(u"-", {1, 1, payload, DecodeBeaconLine(payload)}).find("\"\\u00095B41E"),
              std::string::npos);
}

TEST(AppendUtf8, EncodesSurrogatePairsAndReplacesLoneOnes) {
    std::string out;
    AppendUtf8(out, u"\U0001F6F0\xD800x");
    EXPECT_EQ(out, "\xF0\x9F\x9B\xB0\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace kelma
