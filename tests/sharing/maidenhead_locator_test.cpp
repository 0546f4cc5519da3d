// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/maidenhead_locator.h"

#include <gtest/gtest.h>

#include <string>

namespace kelma {
namespace {

struct CentreCase {
    std::string name;
    QString locator;
    double longitude;
    double latitude;
    QString longitudeText;
    QString latitudeText;
};

void PrintTo(const CentreCase& row, std::ostream* out) {
    *out << row.name;
}

class LocatorCentreTest : public testing::TestWithParam<CentreCase> {};

// Each centre worked out by hand from the cell sizes (20°×10°, 2°×1°, 5'×2.5', 30"×15").
TEST_P(LocatorCentreTest, LiesInTheMiddleOfTheSmallestCell) {
    const auto centre = LocatorCentre(GetParam().locator);
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->longitude, GetParam().longitude, 1e-9);
    EXPECT_NEAR(centre->latitude, GetParam().latitude, 1e-9);
    EXPECT_EQ(FormatLongitude(centre->longitude), GetParam().longitudeText);
    EXPECT_EQ(FormatLatitude(centre->latitude), GetParam().latitudeText);
}

INSTANTIATE_TEST_SUITE_P(
    Locators, LocatorCentreTest,
    testing::Values(
        // Berlin: 0 + 12 + 16·5' + 2.5' east, 50 + 2 + 12·2.5' + 1.25' north.
        CentreCase{"BerlinSubsquare", "JO62QM", 13.375, 52.5 + 1.25 / 60.0, "13.38E", "52.52N"},
        CentreCase{"BerlinLowerCase", "jo62qm", 13.375, 52.5 + 1.25 / 60.0, "13.38E", "52.52N"},
        CentreCase{"BerlinExtendedSquare", "JO62QM55",
                   12.0 + 16.0 * 5.0 / 60.0 + 5.5 * 30.0 / 3600.0, 52.5 + 5.5 * 15.0 / 3600.0,
                   "13.38E", "52.52N"},
        CentreCase{"WestAndNorth", "FN31pr", -74.0 + 15.0 * 5.0 / 60.0 + 2.5 / 60.0,
                   41.0 + 17.0 * 2.5 / 60.0 + 1.25 / 60.0, "72.71W", "41.73N"},
        CentreCase{"EastAndSouthSquare", "QF56", 151.0, -33.5, "151.00E", "33.50S"},
        CentreCase{"WestAndSouthField", "AA00", -179.0, -89.5, "179.00W", "89.50S"},
        CentreCase{"LastCellOfTheGrid", "RR99XX99", 180.0 - 15.0 / 3600.0, 90.0 - 7.5 / 3600.0,
                   "180.00E", "90.00N"}),
    [](const auto& info) { return info.param.name; });

TEST(LocatorValidation, RejectsWhatIsNotAFieldSquareSubsquareOrExtendedPair) {
    struct Case {
        const char* why;
        QString locator;
    };
    const Case cases[] = {
        {"empty", ""},
        {"field alone", "JO"},
        {"odd length", "JO62Q"},
        {"seven characters", "JO62QM5"},
        {"too long", "JO62QM55AA"},
        {"field beyond R", "SO62"},
        {"square not a digit", "JO6A"},
        {"subsquare beyond X", "JO62YM"},
        {"extended square not a digit", "JO62QMA5"},
        {"digit where the field goes", "1O62"},
        {"space inside", "JO 62"},
    };
    for (const auto& row : cases) {
        EXPECT_FALSE(IsValidLocator(row.locator)) << row.why;
        EXPECT_FALSE(LocatorCentre(row.locator).has_value()) << row.why;
    }
    for (const QString valid : {"JO62", "jo62qm", "RR99XX99", "AA00AA00"}) {
        EXPECT_TRUE(IsValidLocator(valid)) << valid.toStdString();
    }
}

TEST(LocatorFormatting, RoundsBeforeChoosingTheHemisphere) {
    EXPECT_EQ(FormatLongitude(-0.001), "0.00E");
    EXPECT_EQ(FormatLatitude(-0.006), "0.01S");
    EXPECT_EQ(FormatLongitude(13.404), "13.40E");
}

}  // namespace
}  // namespace kelma
