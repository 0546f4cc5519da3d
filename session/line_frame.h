// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/beacon_layout.h"
#include "decoder/telemetry_frame.h"
#include "export/run_export.h"

#include <array>
#include <cstdint>

namespace kelma {

/// A frame decoded from one line of the latest run, as the export and sharing take it.
struct LineFrame {
    std::int64_t line = 0;
    /// The payload's number within the run.
    std::int64_t number = 0;
    std::array<char16_t, PayloadLength> payload{};
    TelemetryFrame values{};
    HeardRecord heard;
};

}  // namespace kelma
