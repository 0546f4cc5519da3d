// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "submit_station.h"

#include "sharing/maidenhead_locator.h"

namespace kelma::cli {
namespace {

// Merges a run's options over the saved settings, then checks the result: the server first, then
// the station. The first check that fails supplies the refusal, and an empty string means that all
// passed. Since only merged values are checked, an option can make up for a missing or unusable
// setting.
QString WhyServerCannotBeUsed(const QUrl& server) {
    if (server.isEmpty()) {
        return QStringLiteral(
            "no server address: give --submit URL or set one in the "
            "window's Settings");
    }
    if (!server.isValid() || (server.scheme() != u"http" && server.scheme() != u"https") ||
        server.host().isEmpty()) {
        // `toDisplayString` leaves out a password, which matters because user names and passwords
        // are only refused further down.
        return QStringLiteral("'%1' is no http:// or https:// address")
            .arg(server.toDisplayString());
    }
    if (!server.userInfo().isEmpty()) {
        // It would sit in the shell's history and the queue's messages for anyone to read.
        return QStringLiteral("the server address must not hold a user name or password");
    }
    return {};
}

QString WhyStationCannotBeUsed(const StationSettings& station) {
    if (station.callSign.trimmed().isEmpty()) {
        return QStringLiteral("no call sign: give --call-sign or set it in the window's Settings");
    }
    if (station.locator.isEmpty()) {
        return QStringLiteral("no locator: give --locator or set it in the window's Settings");
    }
    if (!IsValidLocator(station.locator)) {
        return QStringLiteral(
                   "'%1' is no Maidenhead locator (4, 6 or 8 characters, such as "
                   "JO62QM)")
            .arg(station.locator);
    }
    // Zero and negative numbers count as not set.
    if (station.catalogueNumber <= 0) {
        return QStringLiteral(
            "no catalogue number of the satellite: give --norad-id or set it "
            "in the window's Settings");
    }
    return {};
}

}  // namespace

SubmitTarget ResolveSubmitTarget(const SubmitRequest& request, const StationSettings& saved) {
    StationSettings station = saved;
    if (!request.server.empty()) {
        // Strict parsing makes a malformed address invalid instead of quietly repairing it, so the
        // server check refuses it.
        station.serverAddress = QUrl(QString::fromStdString(request.server), QUrl::StrictMode);
    }
    if (!request.callSign.empty()) {
        station.callSign = QString::fromStdString(request.callSign);
    }
    if (!request.locator.empty()) {
        station.locator = QString::fromStdString(request.locator);
    }
    // An empty text option keeps the saved value, but a number given as 0 replaces it and is then
    // refused.
    if (request.catalogueNumber) {
        station.catalogueNumber = *request.catalogueNumber;
    }
    // Trimmed after the merge, so that a call sign from either source is handed on without outer
    // blanks.
    station.callSign = station.callSign.trimmed();
    QString refusal = WhyServerCannotBeUsed(station.serverAddress);
    if (refusal.isEmpty()) {
        refusal = WhyStationCannotBeUsed(station);
    }
    if (!refusal.isEmpty()) {
        return {std::nullopt, refusal};
    }
    return {station, {}};
}

}  // namespace kelma::cli
