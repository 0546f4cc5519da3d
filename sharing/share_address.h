// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

#include <optional>

namespace kelma {

/// Why `text` cannot be the address of a telemetry network's server, in words for the
/// station, or nothing when it can. Empty text is fine: it turns sharing off.
std::optional<QString> ServerAddressProblem(const QString& text);

}  // namespace kelma
