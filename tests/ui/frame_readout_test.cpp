// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/frame_readout.h"

#include "decoder/text_decoding.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kelma::ui {
namespace {

std::vector<QString> Texts(const FrameReadout& readout) {
    std::vector<QString> texts;
    // An item without a text means that its box keeps what it shows. The marker makes such items
    // visible when lists are compared, where an empty text could be overlooked.
    for (const auto& text : readout.valueTexts) {
        texts.push_back(text.value_or(QStringLiteral("<kept>")));
    }
    return texts;
}

// Starts from an empty store each time, so the first frame in `text` is frame 1.
FrameStore StoreWith(std::u16string_view text) {
    FrameStore store;
    DecodeText(store, text);
    return store;
}

TEST(ShowFrame, WorkedExampleReadsAsTheBeaconDocumentationSays) {
    // After the eight pairs, the digits 9, 5 and A hold items 9 to 20, highest bit first. 9 is
    // 1001 and reads NORMAL, NOTHING, NOMINAL, NORMAL. 5 is 0101 and reads KILL, SUN, ECLIPSE,
    // SUN. A is 1010 and reads SUN, ECLIPSE, ON, OFF. The last two digits give the count 3 and
    // mode 10.
    const FrameStore store = StoreWith(u"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A");
    const auto readout = ShowFrame(store, 1, QLocale::c());
    ASSERT_TRUE(readout);
    const std::vector<QString> expected = {"-393.19", "113.05",
                                           "35.16",   "37.51",
                                           "18.79",   "9.41",
                                           "0.04",    "-18.72",
                                           "NORMAL",  "NOTHING",
                                           "NOMINAL", "NORMAL",
                                           "KILL",    "SUN",
                                           "ECLIPSE", "SUN",
                                           "SUN",     "ECLIPSE",
                                           "ON",      "OFF",
                                           "3",       "CAM Timer, Target, Nomal Mode"};
    EXPECT_EQ(Texts(*readout), expected);
    // Only the analog items, which come first, have a unit, so this list is shorter than the one
    // of values.
    const std::array<QString, AnalogItemCount> units = {"mV", "mA", "C", "C", "C", "C", "C", "C"};
    EXPECT_EQ(readout->unitTexts, units);
}

TEST(ShowFrame, NeverWrittenRecordReadsZeroAndSecondWords) {
    // Position 100 is within the capacity but was never filled. That still gives a readout: analog
    // values are 0.00, each flag shows its word for a 0 bit, and mode 0 has its own description.
    const auto readout = ShowFrame(FrameStore{}, 100, QLocale::c());
    ASSERT_TRUE(readout);
    const std::vector<QString> expected = {"0.00",     "0.00",
                                           "0.00",     "0.00",
                                           "0.00",     "0.00",
                                           "0.00",     "0.00",
                                           "ABNORMAL", "NOTHING",
                                           "NOMINAL",  "KILL",
                                           "KILL",     "ECLIPSE",
                                           "ECLIPSE",  "ECLIPSE",
                                           "ECLIPSE",  "ECLIPSE",
                                           "OFF",      "OFF",
                                           "0",        "HVSA Discharge Count or V-I Measurement"};
    EXPECT_EQ(Texts(*readout), expected);
}

// Positions run from 1 to FrameCapacity. One step outside either end gives no readout at all, not
// one full of zeros.
TEST(ShowFrame, PositionOutsideTheStoreLeavesTheReadout) {
    EXPECT_FALSE(ShowFrame(FrameStore{}, 0, QLocale::c()));
    EXPECT_FALSE(ShowFrame(FrameStore{}, FrameCapacity + 1, QLocale::c()));
}

TEST(ShowFrame, UsesTheLocaleDecimalSeparator) {
    // The digits of the worked example without spaces or leading words, so the values are the same
    // and only the separator differs.
    const FrameStore store = StoreWith(u"00B41E209088807095A3A");
    const auto readout = ShowFrame(store, 1, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(readout->valueTexts[0], QStringLiteral("-393,19"));
    EXPECT_EQ(readout->valueTexts[6], QStringLiteral("0,04"));
}

TEST(ShowFrame, FlagOfItemElevenReadsMission) {
    // The digit after the eight pairs is 2, or 0010. Its third bit belongs to item 11, which
    // stands at index 10.
    const FrameStore store = StoreWith(u"00B41E20908880702000A");
    EXPECT_EQ(ShowFrame(store, 1, QLocale::c())->valueTexts[10], QStringLiteral("MISSION"));
}

struct ModeCase {
    int mode;
    const char* text;  ///< nullptr: no description, the box keeps its text
    friend void PrintTo(const ModeCase& testCase, std::ostream* out) {
        *out << "mode " << testCase.mode;
    }
};

class ModeTextTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTextTest, DescribesListedModesOnly) {
    const std::optional<QString> text = ModeText(GetParam().mode);
    // Tested first so that a mode without a description is told apart from one with an empty text.
    if (GetParam().text == nullptr) {
        EXPECT_FALSE(text);
    } else {
        EXPECT_EQ(text, QString::fromLatin1(GetParam().text));
    }
}

// The texts are compared letter by letter, so their spelling has to agree with what ModeText
// returns, "Measurment" included. Modes 2, 4 and 15 lie within the range of a digit but have no
// description.
INSTANTIATE_TEST_SUITE_P(Cases, ModeTextTest,
                         testing::Values(ModeCase{0, "HVSA Discharge Count or V-I Measurement"},
                                         ModeCase{2, nullptr}, ModeCase{4, nullptr},
                                         ModeCase{9,
                                                  "DLP + HVSA, ELF + HVSA, VAT + HVSA "
                                                  "Measurment with High Voltage Source"},
                                         ModeCase{12, "S-band Downlink"}, ModeCase{14, "Nominal"},
                                         ModeCase{15, nullptr}));

struct RoundingCase {
    double value;
    const char* text;
    friend void PrintTo(const RoundingCase& testCase, std::ostream* out) {
        *out << testCase.value << " as " << testCase.text;
    }
};

class FormatTwoDecimalsTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(FormatTwoDecimalsTest, RoundsHalfAwayFromZero) {
    EXPECT_EQ(FormatTwoDecimals(GetParam().value, QLocale::c()), QLatin1String(GetParam().text));
}

// Rounding to even would turn 0.125 into 0.12. The double nearest to 2.675 lies slightly below it,
// so rounding its exact value would give 2.67; 2.68 is expected. A value that rounds to zero loses
// its minus sign, as -0.001 shows, and large values get no group separators.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTwoDecimalsTest,
                         testing::Values(RoundingCase{0, "0.00"}, RoundingCase{0.125, "0.13"},
                                         RoundingCase{-0.125, "-0.13"}, RoundingCase{2.675, "2.68"},
                                         RoundingCase{0.0366, "0.04"}, RoundingCase{9.995, "10.00"},
                                         RoundingCase{-999.999, "-1000.00"},
                                         RoundingCase{-0.001, "0.00"}, RoundingCase{5, "5.00"},
                                         RoundingCase{1234567.891, "1234567.89"},
                                         RoundingCase{1e-300, "0.00"}));

}  // namespace
}  // namespace kelma::ui
