// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "snr_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kelma::audio {

namespace {

/// A block of noise alone lies above this many times the noise power once in 3,000 blocks
/// (its power is exponentially distributed), a key-down at 0 dB well above it.
constexpr double KeyDownThreshold = 8;
/// Enough key-down to average over: a few characters.
constexpr std::size_t FewestKeyDownBlocks = 30;
constexpr std::size_t FewestBlocks = 200;
/// Samples kept for a tone that is not told: far more than the tracker's lag.
constexpr double LongestWaitSeconds = 3;

/// The median of `values`, reordered.
double Median(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// The mean noise power of a block, from the blocks below the key-down threshold of the
/// last estimate. The median holds however many key-down blocks there are and is hardly
/// moved by the few noise blocks the threshold cuts off; an exponential variable's median
/// is ln 2 times its mean.
double NoisePower(std::span<const double> powers) {
    std::vector<double> sorted(powers.begin(), powers.end());
    std::sort(sorted.begin(), sorted.end());
    // At first from the lowest tenth, which lies in the noise while at most half is keyed.
    double noise = sorted[sorted.size() / 10] / -std::log(0.9);
    for (int round = 0; round < 6; ++round) {
        const auto below = std::lower_bound(sorted.begin(), sorted.end(), noise * KeyDownThreshold);
        std::vector<double> quiet(sorted.begin(), below);
        if (quiet.empty()) {
            break;
        }
        noise = Median(quiet) / std::numbers::ln2;
    }
    return noise;
}

}  // namespace

void SnrMeter::Start(int sampleRate) {
    m_sampleRate = sampleRate;
    m_blockLength = std::max(1, static_cast<int>(std::lround(sampleRate * BlockSeconds)));
    m_dcBlocker.emplace(sampleRate);
}

void SnrMeter::PutSamples(std::span<const float> samples, int sampleRate) {
    if (sampleRate != m_sampleRate) {
        Start(sampleRate);
    }
    // An offset leaks into the block sums away from whole cycles of the tone.
    std::vector<float> blocked(samples.begin(), samples.end());
    m_dcBlocker->Filter(blocked);
    m_pending.insert(m_pending.end(), blocked.begin(), blocked.end());
    const auto longest = static_cast<std::size_t>(LongestWaitSeconds * sampleRate);
    if (m_pending.size() > longest) {
        MeasureUpTo(m_pendingStart + static_cast<std::int64_t>(m_pending.size() - longest), 0,
                    false);
    }
}

void SnrMeter::PutTone(double seconds, double toneHz, bool acquired) {
    if (m_sampleRate > 0) {
        MeasureUpTo(std::llround(seconds * m_sampleRate), toneHz, acquired);
    }
}

void SnrMeter::MeasureUpTo(std::int64_t end, double toneHz, bool acquired) {
    const std::complex<double> step =
        std::polar(1.0, -2 * std::numbers::pi * toneHz / m_sampleRate);
    while (!m_pending.empty() && m_pendingStart < end) {
        const double sample = m_pending.front();
        m_pending.pop_front();
        ++m_pendingStart;
        m_sum += sample * m_oscillator;
        m_oscillator *= step;
        m_blockAcquired = m_blockAcquired && acquired;
        if (++m_fill == m_blockLength) {
            EndBlock(m_blockAcquired);
        }
    }
}

void SnrMeter::EndBlock(bool acquired) {
    const double scale = 2.0 / (static_cast<double>(m_blockLength) * m_blockLength);
    const double power = std::norm(m_sum) * scale;
    m_blocks.push_back(acquired ? static_cast<float>(power) : -1.0F);
    ++m_blocksMeasured;
    if (static_cast<double>(m_blocks.size()) * BlockSeconds > HistorySeconds) {
        m_blocks.pop_front();
    }
    // A block's power does not depend on the phase it starts at: each starts afresh, and
    // the rounding of the turns never adds up.
    m_sum = 0;
    m_oscillator = 1;
    m_fill = 0;
    m_blockAcquired = true;
}

double SnrMeter::MeasuredSeconds() const {
    return static_cast<double>(m_blocksMeasured) * BlockSeconds;
}

std::optional<double> SnrMeter::SnrDb(std::optional<double> seconds) const {
    std::size_t count = m_blocks.size();
    if (seconds) {
        count = std::min(count, static_cast<std::size_t>(std::max(0.0, *seconds / BlockSeconds)));
    }
    const auto first = m_blocks.end() - static_cast<std::ptrdiff_t>(count);
    std::vector<double> powers;
    for (auto block = first; block != m_blocks.end(); ++block) {
        if (*block >= 0) {
            powers.push_back(*block);
        }
    }
    if (powers.size() < FewestBlocks) {
        return std::nullopt;
    }
    const double noise = NoisePower(powers);
    const double threshold = noise * KeyDownThreshold;
    // Inside a key-down: the blocks before and after are keyed down too.
    double keyDownSum = 0;
    std::size_t keyDownCount = 0;
    for (auto block = first + 1; block + 1 < m_blocks.end(); ++block) {
        if (*block >= threshold && *(block - 1) >= threshold && *(block + 1) >= threshold) {
            keyDownSum += *block;
            ++keyDownCount;
        }
    }
    if (keyDownCount < FewestKeyDownBlocks) {
        return std::nullopt;
    }
    const double tonePower = keyDownSum / static_cast<double>(keyDownCount) - noise;
    const double blockBandHz = static_cast<double>(m_sampleRate) / m_blockLength;
    const double noiseInBand = noise * NoiseBandHz / blockBandHz;
    if (tonePower <= 0 || noiseInBand <= 0) {
        return std::nullopt;
    }
    return 10 * std::log10(tonePower / noiseInBand);
}

}  // namespace kelma::audio
