// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace kelma::audio {

/// The baseband signal with what is left of the tone's offset taken out. The tracker of the
/// audio follows the tone to within some hertz; detecting a dot as a whole needs it within
/// one or two, which a second look at the narrow band, with ten times finer bins, gives.
std::vector<std::complex<float>> CorrectResidualTone(std::span<const std::complex<float>> baseband,
                                                     int sampleRate);

}  // namespace kelma::audio
