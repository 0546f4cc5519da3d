// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/item_chart.h"

#include "decoder/text_decoding.h"

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

TEST(ChartItem, CaptionsKeepInnerBlanksAndAddTheUnit) {
    EXPECT_EQ(ChartItem(FrameStore{}, 1).caption, QStringLiteral("Battery Voltage [mV]"));
    EXPECT_EQ(ChartItem(FrameStore{}, 4).caption, QStringLiteral("Battery  Temp_2 [C]"));
    EXPECT_EQ(ChartItem(FrameStore{}, 9).caption, QStringLiteral("Share Memory"));
    EXPECT_EQ(ChartItem(FrameStore{}, 22).caption, QStringLiteral("Operation Mode"));
}

TEST(ChartItem, WithoutFramesGivesNoPoints) {
    FrameStore store;
    DecodeText(store, u"00B41E209088807095A3A");
    DecodeText(store, u"");
    EXPECT_FALSE(ChartItem(store, 3).points);
}

TEST(ChartItem, PlotsFramesOneToCountInOrder) {
    FrameStore store;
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
    EXPECT_EQ(ChartItem(store, 21).points, expected);
}

}  // namespace
}  // namespace kelma::ui
