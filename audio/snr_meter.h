// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "dc_blocker.h"

#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace kelma::audio {

/// Measures the signal-to-noise ratio of a keyed tone as the benchmarks state it: the
/// key-down tone power over the noise power in 2,500 Hz. The audio is mixed down at the
/// tone the tracker follows and summed over short blocks; the blocks between key-downs give
/// the noise density at the tone, the blocks inside key-downs give tone and noise together.
/// Blocks at an edge of the keying hold a part of each and are left out.
class SnrMeter {
  public:
    /// Short enough that a dot at 50 wpm spans two blocks, long enough that at 0 dB a
    /// key-down stands 14 dB above the noise of a block.
    static constexpr double BlockSeconds = 0.01;
    static constexpr double NoiseBandHz = 2500;
    /// The blocks kept: six hours of audio in a few megabytes.
    static constexpr double HistorySeconds = 6 * 3600;

    /// The next samples the decoder hears, mono at `sampleRate`.
    void PutSamples(std::span<const float> samples, int sampleRate);
    /// The tone followed at `seconds` into the input: the samples up to there are measured
    /// at it. Samples wait for their tone, which the tracker tells a moment late.
    void PutTone(double seconds, double toneHz, bool acquired);

    /// The ratio in dB over the last `seconds` measured (all kept when empty); none before
    /// a keyed tone stands clearly out of the noise.
    std::optional<double> SnrDb(std::optional<double> seconds = std::nullopt) const;
    /// Seconds of audio measured so far.
    double MeasuredSeconds() const;

  private:
    void Start(int sampleRate);
    void MeasureUpTo(std::int64_t end, double toneHz, bool acquired);
    void EndBlock(bool acquired);

    int m_sampleRate = 0;
    int m_blockLength = 0;
    std::optional<DcBlocker> m_dcBlocker;
    std::deque<float> m_pending;  ///< samples whose tone is not known yet
    std::int64_t m_pendingStart = 0;
    std::complex<double> m_oscillator = 1;
    std::complex<double> m_sum = 0;
    int m_fill = 0;
    bool m_blockAcquired = true;
    /// The power of each block, |(2 / length) Σ x e^(−jωn)|² / 2: a tone's own power plus
    /// the noise in 1 / BlockSeconds Hz; negative where no tone was followed.
    std::deque<float> m_blocks;
    std::int64_t m_blocksMeasured = 0;
};

}  // namespace kelma::audio
