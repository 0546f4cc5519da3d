// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/item_chart.h"

#include "decoder/text_decoding.h"
#include "ui/item_chart_view.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace kelma::ui {
namespace {

// Checks the chart from frames to picture: ChartItem turns a store's frames into caption, unit and
// points, StatisticsText sums points up in one line, ItemChartView draws them and saves an image,
// and UtcTicks places the labels of a time axis. Statistics and ticks run from tables of named
// rows, each row a test of its own. No state passes between tests, as each builds its own store,
// view or points.
TEST(ChartItem, CaptionsKeepInnerBlanksAndAddTheUnit) {
    EXPECT_EQ(ChartItem(FrameStore{}, 1).caption, QStringLiteral("Battery Voltage [mV]"));
    EXPECT_EQ(ChartItem(FrameStore{}, 4).caption, QStringLiteral("Battery  Temp_2 [C]"));
    EXPECT_EQ(ChartItem(FrameStore{}, 9).caption, QStringLiteral("Share Memory"));
    EXPECT_EQ(ChartItem(FrameStore{}, 22).caption, QStringLiteral("Operation Mode"));
}

TEST(ChartItem, WithoutFramesGivesNoPoints) {
    FrameStore store;
    DecodeText(store, u"00B41E209088807095A3A");
    // The text above gives a point when decoded alone, so this passes only if decoding an empty
    // text drops the earlier frame. No frames means no list at all, not an empty one.
    DecodeText(store, u"");
    EXPECT_FALSE(ChartItem(store, 3).points);
}

TEST(ChartItem, PlotsFramesOneToCountInOrder) {
    FrameStore store;
    // Four lines but three frames: the noise line gives no point and takes no number, so the last
    // line is labelled 3. Item 22 comes from the payload's last hex digit, here A, C and F, hence
    // 10, 12 and 15.
    DecodeText(store,
               u"00B41E209088807095A3A\r\n00B41E209088807095A3C\r\nnoise\r\n"
               u"00B41E209088807095A3F");
    const ItemChart chart = ChartItem(store, 22);
    ASSERT_TRUE(chart.points);
    const QList<ChartPoint> expected = {{"1", 10}, {"2", 12}, {"3", 15}};
    EXPECT_EQ(*chart.points, expected);
    EXPECT_EQ(chart.unit, QString());
    EXPECT_EQ(ChartItem(store, 1).unit, QStringLiteral("mV"));
}

TEST(ChartItem, OneFrameGivesOnePointLabelledOne) {
    FrameStore store;
    DecodeText(store, u"00B41E209088807095A3A");
    const QList<ChartPoint> expected = {{"1", 3}};
    // An empty optional never equals a list, so this also fails cleanly when no points come back.
    EXPECT_EQ(ChartItem(store, 21).points, expected);
}

TEST(ChartItem, FlagsModesAndHoursAreWholeNumbersAndOnlyFlagsAndModesLackAMean) {
    struct Case {
        int item;
        bool wholeNumbers;
        bool hasMean;
    };
    // Item 21 is the row that keeps the two flags apart: whole numbers, yet with a mean. The mean
    // therefore cannot be derived from wholeNumbers.
    for (const Case& expected :
         {Case{1, false, true}, Case{8, false, true}, Case{11, true, false}, Case{9, true, false},
          Case{21, true, true}, Case{22, true, false}}) {
        const ItemChart chart = ChartItem(FrameStore{}, expected.item);
        EXPECT_EQ(chart.wholeNumbers, expected.wholeNumbers) << "item " << expected.item;
        EXPECT_EQ(chart.hasMean, expected.hasMean) << "item " << expected.item;
    }
}

struct StatisticsCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    QList<double> values;
    const char* unit;
    const char* locale;
    const char* text;
    bool withMean = true;
    friend void PrintTo(const StatisticsCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
};

class StatisticsTextTest : public testing::TestWithParam<StatisticsCase> {};

TEST_P(StatisticsTextTest, GivesMinimumMaximumAndMean) {
    QList<ChartPoint> points;
    for (const double value : GetParam().values) {
        points.append({QString::number(points.size() + 1), value});
    }
    EXPECT_EQ(StatisticsText(points, QString::fromUtf8(GetParam().unit),
                             QLocale(QString::fromUtf8(GetParam().locale)), GetParam().withMean),
              QString::fromUtf8(GetParam().text));
}

// The voltage mean is 12068.14 / 3 = 4022.713, shown as 4022.71; the German one is 3.75 / 2 =
// 1.875, shown as 1,88. Without points the text is empty, unit included.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsTextTest,
    testing::Values(
        StatisticsCase{"voltage_of_a_pass",
                       {4143.04, 3925.1, 4000},
                       "mV",
                       "C",
                       "min 3925.10   max 4143.04   mean 4022.71 mV"},
        StatisticsCase{
            "flag_without_unit", {1, 0, 0, 1}, "", "C", "min 0.00   max 1.00   mean 0.50"},
        StatisticsCase{"one_frame", {-18.72}, "C", "C", "min -18.72   max -18.72   mean -18.72 C"},
        StatisticsCase{
            "german_decimal_comma", {1.5, 2.25}, "C", "de_DE", "min 1,50   max 2,25   mean 1,88 C"},
        StatisticsCase{"no_points", {}, "mV", "C", ""},
        StatisticsCase{"flag_without_mean", {1, 0, 0, 1}, "", "C", "min 0.00   max 1.00", false}),
    [](const testing::TestParamInfo<StatisticsCase>& info) {
        return std::string(info.param.name);
    });

TEST(ItemChartView, SavesPngOrSvgByTheChosenName) {
    QTemporaryDir folder;
    ItemChartView chart;
    chart.resize(400, 300);
    chart.SetPoints({{"1", 4100}, {"2", 4050}, {"3", 4120}}, QStringLiteral("mV"));
    const QString png = folder.filePath(QStringLiteral("pass.png"));
    // The upper-case ending is deliberate: the format must be chosen from the name whatever its
    // case.
    const QString svg = folder.filePath(QStringLiteral("pass.SVG"));
    EXPECT_EQ(chart.SaveImage(png), std::nullopt);
    EXPECT_EQ(chart.SaveImage(svg), std::nullopt);
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pngFile.readAll().startsWith("\x89PNG"));
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    // An XML declaration may come before the element, so it is searched for rather than expected
    // at the start.
    EXPECT_TRUE(svgFile.readAll().contains("<svg"));
}

TEST(ItemChartView, SavingIntoAMissingFolderTellsWhy) {
    QTemporaryDir folder;
    ItemChartView chart;
    chart.resize(200, 100);
    // Only the temporary folder exists, not the one named inside it, so the file cannot be
    // created.
    const std::optional<QString> reason =
        chart.SaveImage(folder.filePath(QStringLiteral("missing/pass.png")));
    ASSERT_TRUE(reason);
    EXPECT_FALSE(reason->isEmpty());
}

struct UtcTicksCase {
    const char* name;
    const char* low;
    const char* high;
    QStringList labels;
    friend void PrintTo(const UtcTicksCase& row, std::ostream* out) { *out << row.name; }
};

// The texts end in Z and so are read as UTC, whatever the time zone of the machine. A double holds
// milliseconds of this size exactly.
double Ms(const char* utc) {
    return static_cast<double>(
        QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs).toMSecsSinceEpoch());
}

class UtcTicksTest : public testing::TestWithParam<UtcTicksCase> {};

TEST_P(UtcTicksTest, FallOnRoundTimesOfDayInUtcAndDateThemAcrossMidnight) {
    const QList<UtcTick> ticks = UtcTicks(Ms(GetParam().low), Ms(GetParam().high));
    QStringList labels;
    for (const UtcTick& tick : ticks) {
        labels << tick.label;
        EXPECT_GE(tick.at, Ms(GetParam().low));
        EXPECT_LE(tick.at, Ms(GetParam().high));
        // Formats the tick's instant again and compares it with its own label, so position and
        // text cannot drift apart. A bare time has 8 characters; anything longer must carry the
        // date.
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(tick.at), QTimeZone::utc())
                      .toString(tick.label.size() > 8 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : QStringLiteral("HH:mm:ss")),
                  tick.label);
    }
    EXPECT_EQ(labels, GetParam().labels);
}

// The expected steps are 1 s, 10 s, 2 min, 10 s and 1 day. Ticks start at the first round time
// inside the range, so 11:59:00 leads to 12:00:00, and a tick exactly on either end counts, as
// DaysApart shows.
INSTANTIATE_TEST_SUITE_P(
    Ranges, UtcTicksTest,
    testing::Values(UtcTicksCase{"Seconds",
                                 "2026-03-01T12:00:00.500Z",
                                 "2026-03-01T12:00:04.900Z",
                                 {"12:00:01", "12:00:02", "12:00:03", "12:00:04"}},
                    UtcTicksCase{"AMinuteInTenSeconds",
                                 "2026-03-01T12:00:01.000Z",
                                 "2026-03-01T12:00:59.000Z",
                                 {"12:00:10", "12:00:20", "12:00:30", "12:00:40", "12:00:50"}},
                    UtcTicksCase{"APassInTwoMinutes",
                                 "2026-03-01T11:59:00.000Z",
                                 "2026-03-01T12:09:30.000Z",
                                 {"12:00:00", "12:02:00", "12:04:00", "12:06:00", "12:08:00"}},
                    UtcTicksCase{"AcrossMidnight",
                                 "2026-03-01T23:59:41.000Z",
                                 "2026-03-02T00:00:29.000Z",
                                 {"2026-03-01 23:59:50", "2026-03-02 00:00:00",
                                  "2026-03-02 00:00:10", "2026-03-02 00:00:20"}},
                    UtcTicksCase{"DaysApart",
                                 "2026-03-01T00:00:00.000Z",
                                 "2026-03-04T00:00:00.000Z",
                                 {"2026-03-01 00:00:00", "2026-03-02 00:00:00",
                                  "2026-03-03 00:00:00", "2026-03-04 00:00:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma::ui
