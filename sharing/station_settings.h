// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace kelma {

/// What the station tells a telemetry network about itself. No password or token: a
/// network that wants one gets it elsewhere, never from a file in the clear.
struct StationSettings {
    QString callSign;
    QString locator;
    /// The satellite's catalogue (NORAD) number; 0 while unset.
    int catalogueNumber = 0;
    /// Empty: sharing is off.
    QUrl serverAddress;

    bool operator==(const StationSettings&) const = default;
};

StationSettings LoadStationSettings(const QSettings& settings);
void SaveStationSettings(QSettings& settings, const StationSettings& station);

}  // namespace kelma
