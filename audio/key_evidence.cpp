// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "key_evidence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelma::audio {

namespace {

/// The tone's level is taken from this much signal either side...
constexpr double LevelSpanSeconds = 0.6;
/// ...as the mean of its strongest share: a line keys down for about 40 % of its time.
constexpr double StrongShare = 0.25;
/// The level is measured once per this much signal and held in between.
constexpr double LevelBlockSeconds = 0.1;
constexpr float WeakestLevel = 0.05f;
/// The level never drops below this share of the strongest within this time either side.
constexpr float HeldLevelShare = 0.12f;
constexpr double HeldLevelSeconds = 3;

/// log I0(x), the modified Bessel function, to a few thousandths.
float LogBesselI0(float x) {
    if (x < 3.75f) {
        const float t = x * x / 14.0625f;
        const float i0 =
            1 + t * (3.5156229f +
                     t * (3.0899424f +
                          t * (1.2067492f + t * (0.2659732f + t * (0.0360768f + t * 0.0045813f)))));
        return std::log(i0);
    }
    const float t = 3.75f / x;
    const float scaled =
        0.39894228f +
        t * (0.01328592f +
             t * (0.00225319f +
                  t * (-0.00157565f +
                       t * (0.00916281f +
                            t * (-0.02057706f +
                                 t * (0.02635537f + t * (-0.01647633f + t * 0.00392377f)))))));
    return x - 0.5f * std::log(x) + std::log(scaled);
}

}  // namespace

std::vector<float> WindowStrength(std::span<const std::complex<float>> baseband,
                                  std::span<const float> noiseOfSum, int window) {
    const std::size_t count = baseband.size();
    std::vector<float> strength(count);
    std::complex<double> sum = 0;
    const int before = window / 2;
    // Running sum over [i - before, i - before + window), zero outside the stretch.
    auto at = [&](long index) -> std::complex<double> {
        return index >= 0 && index < static_cast<long>(count)
                   ? std::complex<double>(baseband[static_cast<std::size_t>(index)])
                   : std::complex<double>(0);
    };
    for (long index = -before; index < -before + window; ++index) {
        sum += at(index);
    }
    for (std::size_t index = 0; index < count; ++index) {
        const long i = static_cast<long>(index);
        strength[index] = static_cast<float>(std::norm(sum) / std::max(noiseOfSum[index], 1e-30f));
        sum += at(i - before + window) - at(i - before);
    }
    return strength;
}

std::size_t LevelBlock(int sampleRate) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(LevelBlockSeconds * sampleRate));
}

std::vector<float> KeyDownLevel(std::span<const float> strength, int sampleRate) {
    const std::size_t count = strength.size();
    const std::size_t block = LevelBlock(sampleRate);
    const std::size_t span = static_cast<std::size_t>(LevelSpanSeconds * sampleRate);
    std::vector<float> level((count + block - 1) / block);
    std::vector<float> scratch;
    for (std::size_t index = 0; index < level.size(); ++index) {
        const std::size_t centre = index * block + block / 2;
        const std::size_t low = centre > span ? centre - span : 0;
        const std::size_t high = std::min(count, centre + span);
        scratch.assign(strength.begin() + static_cast<std::ptrdiff_t>(low),
                       strength.begin() + static_cast<std::ptrdiff_t>(high));
        const std::size_t strong =
            std::max<std::size_t>(1, static_cast<std::size_t>(StrongShare * scratch.size()));
        std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(strong),
                         scratch.end(), std::greater<>());
        double sum = 0;
        for (std::size_t k = 0; k < strong; ++k) {
            sum += scratch[k];
        }
        level[index] = std::max(WeakestLevel, static_cast<float>(sum / strong - 1));
    }
    // Between lines the level nearby is the noise's own; it would make a mark there cost
    // nothing, and let a line end in marks read from silence. The tone heard a moment ago
    // still stands for what a mark would be.
    const std::size_t reach = static_cast<std::size_t>(HeldLevelSeconds / LevelBlockSeconds);
    std::vector<float> held(level.size());
    for (std::size_t index = 0; index < level.size(); ++index) {
        const std::size_t low = index > reach ? index - reach : 0;
        const std::size_t high = std::min(level.size(), index + reach + 1);
        const float peak = *std::max_element(level.begin() + static_cast<std::ptrdiff_t>(low),
                                             level.begin() + static_cast<std::ptrdiff_t>(high));
        held[index] = std::max(level[index], HeldLevelShare * peak);
    }
    return held;
}

std::vector<float> StepEvidence(std::span<const float> strength, std::span<const float> level,
                                int unitSamples, int stepSamples, int sampleRate) {
    const std::size_t count = strength.size();
    const std::size_t block = LevelBlock(sampleRate);
    // Each sample's window overlaps `unitSamples` others: its share of one dot's evidence.
    const float share = 1.0f / static_cast<float>(unitSamples);
    const std::size_t steps = count / static_cast<std::size_t>(stepSamples);
    std::vector<float> evidence(steps, 0.0f);
    for (std::size_t index = 0; index < steps * static_cast<std::size_t>(stepSamples); ++index) {
        const float a = level[index / block];
        const float ratio = LogBesselI0(2 * std::sqrt(a * strength[index])) - a;
        evidence[index / static_cast<std::size_t>(stepSamples)] += share * ratio;
    }
    return evidence;
}

}  // namespace kelma::audio
