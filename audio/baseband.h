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

    /// `inputRate` is a multiple of four times `OutputRate`.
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
    /// How many input samples late an output sample is, through the filters' delay.
    int DelaySamples() const { return static_cast<int>(m_response.size() / 2); }

  private:
    /// One stage of filtering and decimation of the mixed signal.
    struct Stage {
        Stage(std::vector<float> taps, int decimation);
        bool Put(std::complex<float> sample, std::complex<float>& output);

        std::vector<float> taps;
        int decimation;
        std::vector<std::complex<float>> history;  ///< twice the taps: a window is contiguous
        std::size_t head = 0;
        int phaseCount = 0;
    };

    int m_inputRate;
    int m_decimation;
    /// A short filter takes the rate down first, against the images a wide band away; the
    /// sharp one runs at the lower rate.
    Stage m_wide;
    Stage m_narrow;
    /// Both stages as one filter at the input rate, for the noise gains.
    std::vector<float> m_response;
    std::complex<double> m_rotation{1, 0};
    std::complex<double> m_turn{1, 0};
    double m_turnHz = 0;
    int m_sinceRenormalised = 0;
};

}  // namespace kelma::audio
