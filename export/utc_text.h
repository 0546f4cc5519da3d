// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <string>

namespace kelma {

/// Appends a moment given in milliseconds since 1970-01-01T00:00:00Z as ISO 8601 UTC with
/// milliseconds and `Z`: 2026-03-01T12:00:03.250Z. Years outside 0000 to 9999 have no such
/// form and are written as nothing.
void AppendUtcText(std::string& out, std::int64_t unixMilliseconds);

}  // namespace kelma
