// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <complex>
#include <vector>

namespace kelma::audio {

/// Moves the followed tone to 0 Hz and keeps a narrow band around it, at a much lower rate:
/// a carrier 70 Hz away and the noise beyond fall outside the band.
class BasebandMixer {
  public:
    /// Output rate in Hz; the band passes up to `PassHz` either side of the tone, which
    /// keeps the dots of 40 wpm.
    static constexpr int OutputRate = 400;
    static constexpr double PassHz = 25;

    explicit BasebandMixer(int inputRate);

    /// Takes one input sample mixed against `toneHz`; returns true when an output sample is
    /// ready in `output`.
    bool Put(float sample, double toneHz, std::complex<float>& output);

    /// The white-noise gain of a sum of `count` consecutive outputs: its noise power over
    /// the input's noise power per sample.
    double NoiseGainOfSum(int count) const;
    /// `NoiseGainOfSum` for every count from 0 to `longest`.
    std::vector<double> NoiseGainsOfSums(int longest) const;

    int Decimation() const { return m_decimation; }
    /// How many input samples late an output sample is, through the filter's delay.
    int DelaySamples() const { return static_cast<int>(m_taps.size() / 2); }

  private:
    int m_inputRate;
    int m_decimation;
    std::vector<float> m_taps;
    std::vector<std::complex<float>> m_history;  ///< twice the taps, so a window is contiguous
    std::size_t m_head = 0;
    int m_phaseCount = 0;
    double m_phase = 0;
};

}  // namespace kelma::audio
