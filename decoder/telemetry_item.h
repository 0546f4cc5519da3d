// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_layout.h"

#include <string>

namespace kelma {

/// Item `number`, 1 to `ItemCount`.
const TelemetryItem& CatalogueItem(int number);

/// "Name [unit]", or the name alone for an item without a unit; trailing blanks of the name
/// are dropped, inner ones kept. The chart's caption.
std::u16string ItemCaption(int number);

}  // namespace kelma
