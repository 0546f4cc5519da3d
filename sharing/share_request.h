// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "sharing/station_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kelma {

/// One beacon line as heard, with the UTC time at which it began.
struct SharedFrame {
    QString beaconLine;
    QDateTime utc;
};

/// The form fields of one frame for a telemetry network, percent-encoded as
/// application/x-www-form-urlencoded in the order networks document them. Nothing when the
/// frame has no time or the station's locator is not valid: a network cannot use either.
std::optional<QByteArray> ShareRequestBody(const SharedFrame& frame,
                                           const StationSettings& station);

/// The program's version as it is sent.
QString SharingProgramVersion();

}  // namespace kelma
