// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_request.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelma {
namespace {

// Checks how a received line, the time it was taken and a station's settings become one form body,
// and when no body is made at all. The first test pins the whole body with its field order, and
// the later ones look for the one field they are about. Tests that need another station change a
// single setting in a copy of the shared one. Each asserts that the optional holds a body before
// reading it, because reading an empty one is undefined.
StationSettings Berlin() {
    return {"N0CALL", "JO62QM", 99999, QUrl("http://127.0.0.1/")};
}

QDateTime Utc(int hour, int minute, int second, int ms) {
    return {QDate(2026, 3, 1), QTime(hour, minute, second, ms), QTimeZone::utc()};
}

TEST(ShareRequestBody, CarriesTheFieldsInTheirOrder) {
    const auto body = ShareRequestBody({"QX7K AB", Utc(12, 0, 3, 250)}, Berlin());
    ASSERT_TRUE(body.has_value());
    // The position expected is the middle of the locator's square: JO62QM begins at 13.333E 52.5N,
    // and half a square more gives 13.375 and 52.521, written with two decimals.
    EXPECT_EQ(*body, QByteArray("noradID=99999&source=N0CALL&timestamp=2026-03-01T12%3A00%3A03.250Z"
                                "&frame=5158374B204142&locator=longLat&longitude=13.38E"
                                "&latitude=52.52N&version=") +
                         KELMA_VERSION);
}

TEST(ShareRequestBody, SendsTheTimeInUtcWhateverZoneItWasTakenIn) {
    const QDateTime berlinTime(QDate(2026, 3, 1), QTime(13, 0, 3, 5), QTimeZone(3600));
    const auto body = ShareRequestBody({"QX7K", berlinTime}, Berlin());
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->contains("timestamp=2026-03-01T12%3A00%3A03.005Z&")) << body->constData();
}

TEST(ShareRequestBody, PercentEncodesWhatAFormCannotCarryAsItIs) {
    StationSettings portable = Berlin();
    portable.callSign = "DL1ABC/P & co=1+";
    const auto body = ShareRequestBody({"QX7K", Utc(12, 0, 0, 0)}, portable);
    ASSERT_TRUE(body.has_value());
    // A bare & would start a new field and a bare + would be read as a blank.
    EXPECT_TRUE(body->contains("&source=DL1ABC%2FP%20%26%20co%3D1%2B&")) << body->constData();
}

TEST(ShareRequestBody, WritesTheBytesOfTheLineNotItsCharacters) {
    const auto body = ShareRequestBody({QString::fromUtf8("Ä1"), Utc(12, 0, 0, 0)}, Berlin());
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->contains("&frame=C38431&")) << body->constData();
}

TEST(ShareRequestBody, RefusesAFrameANetworkCouldNotPlace) {
    StationSettings nowhere = Berlin();
    // Locators are built from pairs of characters, so this one breaks off inside its third pair.
    nowhere.locator = "JO62Q";
    EXPECT_FALSE(ShareRequestBody({"QX7K", Utc(12, 0, 0, 0)}, nowhere).has_value());
    EXPECT_FALSE(ShareRequestBody({"QX7K", QDateTime()}, Berlin()).has_value());
}

}  // namespace
}  // namespace kelma
