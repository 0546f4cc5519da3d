// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kelma {

/// Degrees east (negative west) and north (negative south).
struct GeoPoint {
    double longitude = 0.0;
    double latitude = 0.0;
};

/// A Maidenhead locator of 4, 6 or 8 characters: field (A-R), square (0-9), subsquare
/// (A-X) and extended square (0-9) pairs, in either case.
bool IsValidLocator(QStringView locator);

/// The centre of the smallest cell the locator names, or nothing when it is not valid.
std::optional<GeoPoint> LocatorCentre(QStringView locator);

/// Two decimals and the hemisphere letter, as networks take them: "13.40E", "72.71W".
QString FormatLongitude(double degrees);
QString FormatLatitude(double degrees);

}  // namespace kelma
