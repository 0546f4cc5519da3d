// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/maidenhead_locator.h"

#include <array>
#include <cmath>

namespace kelma {
namespace {

/// One pair of the locator: the characters it allows and the cell each step spans.
struct LocatorPair {
    char16_t first;
    int steps;
    double longitudeSpan;
    double latitudeSpan;
};

constexpr std::array<LocatorPair, 4> Pairs = {{
    {u'A', 18, 20.0, 10.0},
    {u'0', 10, 2.0, 1.0},
    {u'A', 24, 5.0 / 60.0, 2.5 / 60.0},
    {u'0', 10, 30.0 / 3600.0, 15.0 / 3600.0},
}};

std::optional<int> StepOf(QChar character, const LocatorPair& pair) {
    const int step = static_cast<int>(character.toUpper().unicode()) - pair.first;
    if (step < 0 || step >= pair.steps) {
        return std::nullopt;
    }
    return step;
}

QString FormatDegrees(double degrees, QChar positive, QChar negative) {
    // Rounded before the sign is chosen, so that a value just below zero does not come out
    // as "0.00W".
    const double rounded = std::round(degrees * 100.0) / 100.0;
    return QString::number(std::abs(rounded), 'f', 2) + (rounded < 0.0 ? negative : positive);
}

}  // namespace

bool IsValidLocator(QStringView locator) {
    return LocatorCentre(locator).has_value();
}

std::optional<GeoPoint> LocatorCentre(QStringView locator) {
    const auto length = locator.size();
    if (length != 4 && length != 6 && length != 8) {
        return std::nullopt;
    }
    GeoPoint corner{-180.0, -90.0};
    const LocatorPair* last = nullptr;
    for (qsizetype pairIndex = 0; pairIndex < length / 2; ++pairIndex) {
        const LocatorPair& pair = Pairs[static_cast<std::size_t>(pairIndex)];
        const auto longitudeStep = StepOf(locator[pairIndex * 2], pair);
        const auto latitudeStep = StepOf(locator[pairIndex * 2 + 1], pair);
        if (!longitudeStep || !latitudeStep) {
            return std::nullopt;
        }
        corner.longitude += *longitudeStep * pair.longitudeSpan;
        corner.latitude += *latitudeStep * pair.latitudeSpan;
        last = &pair;
    }
    return GeoPoint{corner.longitude + last->longitudeSpan / 2.0,
                    corner.latitude + last->latitudeSpan / 2.0};
}

QString FormatLongitude(double degrees) {
    return FormatDegrees(degrees, u'E', u'W');
}

QString FormatLatitude(double degrees) {
    return FormatDegrees(degrees, u'N', u'S');
}

}  // namespace kelma
