// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "key_evidence.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
/// A peak of the strength this far above the noise is a mark: noise alone reaches it about
/// once in a minute.
constexpr float SignificantPeak = 10;
/// Marks are followed down to this share of the steady level.
constexpr float LeastShareOfLevel = 0.01f;
/// A mark heard this far below the steady level was dimmed by a fade...
constexpr float FadedShareOfLevel = 0.25f;
/// ...which happens to this share of the marks of a steady signal, by noise alone...
constexpr double SteadyFadedShare = 0.005;
constexpr int FewestFadedMarks = 3;
/// ...and for each further dimmed mark, this many are faded out of hearing.
constexpr double HiddenPerFaded = 0.03;
constexpr double MostHiddenChance = 0.01;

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

/// Where the strength peaks above the noise, highest within `reach` samples either side: a
/// mark, where the window lies over it whole.
std::vector<std::size_t> MarkPeaks(std::span<const float> strength, int reach) {
    const long count = static_cast<long>(strength.size());
    std::vector<std::size_t> peaks;
    for (long at = 0; at < count; ++at) {
        const float value = strength[static_cast<std::size_t>(at)];
        if (value < SignificantPeak) {
            continue;
        }
        bool peak = true;
        for (long other = std::max(0L, at - reach); other < std::min(count, at + reach + 1) && peak;
             ++other) {
            const float near = strength[static_cast<std::size_t>(other)];
            peak = near < value || (near == value && other >= at);
        }
        if (peak) {
            peaks.push_back(static_cast<std::size_t>(at));
        }
    }
    return peaks;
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

FollowedLevel FollowKeyDownLevel(std::span<const float> strength, std::span<const float> blockLevel,
                                 int unitSamples, int sampleRate) {
    const std::size_t count = strength.size();
    const std::size_t block = LevelBlock(sampleRate);
    std::vector<double> logLevels;
    int faded = 0;
    std::vector<std::size_t> peaks;
    for (const std::size_t peak : MarkPeaks(strength, std::max(1, unitSamples / 2))) {
        const float level = strength[peak] - 1;
        // Far below the steady level, a peak is the filter's ringing after a loud mark, or
        // a mark already lost in the noise, whose level is no guide.
        if (level < LeastShareOfLevel * blockLevel[peak / block]) {
            continue;
        }
        peaks.push_back(peak);
        logLevels.push_back(std::log(level));
        faded += level < FadedShareOfLevel * blockLevel[peak / block];
    }
    FollowedLevel followed;
    followed.level.resize(count);
    // From one mark to the next the level moves evenly in decibels; the steady level stays
    // the bound, so that a mark louder than its neighbours raises nothing around it.
    std::size_t next = 0;
    for (std::size_t index = 0; index < count; ++index) {
        float level = blockLevel[index / block];
        if (!peaks.empty()) {
            while (next < peaks.size() && peaks[next] <= index) {
                ++next;
            }
            double logLevel = 0;
            if (next == 0) {
                logLevel = logLevels.front();
            } else if (next == peaks.size()) {
                logLevel = logLevels.back();
            } else {
                const double share = static_cast<double>(index - peaks[next - 1]) /
                                     static_cast<double>(peaks[next] - peaks[next - 1]);
                logLevel = logLevels[next - 1] + share * (logLevels[next] - logLevels[next - 1]);
            }
            level = std::min(level, static_cast<float>(std::exp(logLevel)));
        }
        followed.level[index] = std::max(WeakestLevel, level);
    }
    // One dimmed mark among a short window's few is no fading yet.
    const double fadedShare = faded < FewestFadedMarks
                                  ? 0.0
                                  : static_cast<double>(faded) / static_cast<double>(peaks.size());
    followed.hiddenChance =
        std::clamp(HiddenPerFaded * (fadedShare - SteadyFadedShare), 0.0, MostHiddenChance);
    return followed;
}

std::vector<float> StepEvidence(std::span<const float> strength, std::span<const float> level,
                                int unitSamples, int stepSamples, double hiddenChance) {
    const std::size_t count = strength.size();
    // Each sample's window overlaps `unitSamples` others: its share of one dot's evidence.
    const float share = 1.0f / static_cast<float>(unitSamples);
    const std::size_t steps = count / static_cast<std::size_t>(stepSamples);
    // A mark faded out of hearing is as likely as noise: where one may be hidden, what is
    // heard counts against key-down no more than that.
    const float hidden = hiddenChance > 0 ? static_cast<float>(std::log(hiddenChance))
                                          : -std::numeric_limits<float>::infinity();
    const float heard = static_cast<float>(std::log1p(-hiddenChance));
    std::vector<float> evidence(steps, 0.0f);
    for (std::size_t index = 0; index < steps * static_cast<std::size_t>(stepSamples); ++index) {
        const float a = level[index];
        const float rice = heard + LogBesselI0(2 * std::sqrt(a * strength[index])) - a;
        const float high = std::max(rice, hidden);
        const float ratio = high + std::log(std::exp(rice - high) + std::exp(hidden - high));
        evidence[index / static_cast<std::size_t>(stepSamples)] += share * ratio;
    }
    return evidence;
}

}  // namespace kelma::audio
