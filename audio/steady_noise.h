// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>
#include <vector>

namespace kelma::audio {

/// The noise power beside each sample, as it stands over a few seconds: the noise of a
/// receiver changes slowly, but measured beside the tone it rises with every mark, whose
/// keying spreads into the bins around it. On a strong or a noiseless signal that rise is
/// many times the noise itself, and a mark's strength measured against it would come and go
/// from one moment to the next.
std::vector<float> SteadyNoise(std::span<const float> noise, int sampleRate);

}  // namespace kelma::audio
