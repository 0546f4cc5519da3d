// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace kelma::audio {

/// Per baseband sample: the power of the sum of `window` samples centred on it over the
/// noise power of such a sum (`noiseOfSum[i]`), so 1 is noise alone.
std::vector<float> WindowStrength(std::span<const std::complex<float>> baseband,
                                  std::span<const float> noiseOfSum, int window);

/// The tone's key-down level over noise (signal power over noise power of a window sum), for
/// every `LevelBlock(sampleRate)` samples of `strength`, followed through fades from the
/// strongest part of the signal nearby.
std::vector<float> KeyDownLevel(std::span<const float> strength, int sampleRate);
std::size_t LevelBlock(int sampleRate);

/// The key-down level followed mark by mark, for each sample of `strength`: where a fade
/// dims the marks, the level falls with them, so that a mark heard faintly still counts as
/// one and a faded stretch counts for little either way.
struct FollowedLevel {
    std::vector<float> level;
    double hiddenChance = 0;  ///< how likely a mark fades out of hearing
};
FollowedLevel FollowKeyDownLevel(std::span<const float> strength, std::span<const float> blockLevel,
                                 int unitSamples, int sampleRate);

/// The log-likelihood ratio of key-down over key-up for each search step of `stepSamples`
/// samples, from `strength` measured over one dot length (`unitSamples`). Within a dot the
/// tone's phase holds, so the sum over a dot is detected as a whole (Rice against Rayleigh);
/// dots are then added without phase. `level` and `hiddenChance` come from
/// `FollowKeyDownLevel`.
std::vector<float> StepEvidence(std::span<const float> strength, std::span<const float> level,
                                int unitSamples, int stepSamples, double hiddenChance);

}  // namespace kelma::audio
