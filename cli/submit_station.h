// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_submission.h"
#include "sharing/station_settings.h"

#include <QString>

#include <optional>

namespace kelma::cli {

/// The station and the server a run shares with, or why it cannot: what the options give,
/// and the rest from the settings the window saved.
struct SubmitTarget {
    std::optional<StationSettings> station;  ///< its server address set
    QString refusal;
};

SubmitTarget ResolveSubmitTarget(const SubmitRequest& request, const StationSettings& saved);

}  // namespace kelma::cli
