// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_request.h"

#include "sharing/maidenhead_locator.h"

#include <QUrl>

#include <utility>
#include <vector>

namespace kelma {
namespace {

// Builds the request body that describes one heard beacon line to a telemetry network.
// ShareRequestBody turns the station's locator into coordinates and gives up if that fails or the
// time is invalid; otherwise it passes name and value pairs to FormEncode, which escapes both
// sides and joins them in the order given.
QByteArray FormEncode(const std::vector<std::pair<const char*, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(QString::fromLatin1(name));
        body += '=';
        body += QUrl::toPercentEncoding(value);
    }
    return body;
}

}  // namespace

QString SharingProgramVersion() {
    return QStringLiteral(KELMA_VERSION);
}

std::optional<QByteArray> ShareRequestBody(const SharedFrame& frame,
                                           const StationSettings& station) {
    const auto centre = LocatorCentre(station.locator);
    if (!centre || !frame.utc.isValid()) {
        return std::nullopt;
    }
    // Renaming one of the first four fields also changes the key SentFrames computes, since it
    // looks them up by name. The frame travels as the hex of its UTF-8 bytes, so "AB" is sent as
    // 4142.
    return FormEncode({
        {"noradID", QString::number(station.catalogueNumber)},
        {"source", station.callSign},
        {"timestamp", frame.utc.toUTC().toString(Qt::ISODateWithMs)},
        {"frame", QString::fromLatin1(frame.beaconLine.toUtf8().toHex().toUpper())},
        {"locator", QStringLiteral("longLat")},
        {"longitude", FormatLongitude(centre->longitude)},
        {"latitude", FormatLatitude(centre->latitude)},
        {"version", SharingProgramVersion()},
    });
}

}  // namespace kelma
