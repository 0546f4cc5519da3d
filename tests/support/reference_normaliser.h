// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <string_view>

namespace kelma::reference {

/// The normalisation of a beacon line done the plain way, one whole step after the other on
/// the whole line, as the beacon documentation states it: upper case, then every "QX7KVN",
/// then every "KELMA", then every blank removed. Slow and obviously right, for the tests and
/// the fuzzer to hold the streaming normaliser against.
std::u16string NormaliseBeaconLine(std::u16string_view line);

}  // namespace kelma::reference
