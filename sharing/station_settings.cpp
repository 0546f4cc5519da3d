// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/station_settings.h"

#include <QSettings>

namespace kelma {
namespace {

constexpr auto CallSignKey = "station/callSign";
constexpr auto LocatorKey = "station/locator";
constexpr auto CatalogueNumberKey = "station/catalogueNumber";
constexpr auto ServerAddressKey = "sharing/serverAddress";

}  // namespace

StationSettings LoadStationSettings(const QSettings& settings) {
    StationSettings station;
    station.callSign = settings.value(CallSignKey).toString();
    station.locator = settings.value(LocatorKey).toString();
    station.catalogueNumber = settings.value(CatalogueNumberKey, 0).toInt();
    station.serverAddress = QUrl(settings.value(ServerAddressKey).toString());
    return station;
}

void SaveStationSettings(QSettings& settings, const StationSettings& station) {
    settings.setValue(CallSignKey, station.callSign);
    settings.setValue(LocatorKey, station.locator);
    settings.setValue(CatalogueNumberKey, station.catalogueNumber);
    // As text rather than a QUrl, so that the file stays readable and editable by hand.
    settings.setValue(ServerAddressKey, station.serverAddress.toString());
}

}  // namespace kelma
