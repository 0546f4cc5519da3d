// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <kiss_fftr.h>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kelma::audio {

/// Finds the keyed tone in a recording and follows its drift, frame by frame of a short-time
/// spectrum. A tone that is keyed on and off varies in power from frame to frame, a steady
/// carrier and noise hardly do, so bins are ranked by that variation; following moves only a
/// little per frame and only near the tone it follows, so a carrier a few bins away cannot
/// capture it, and a fade leaves the tone where it was.
class ToneTracker {
  public:
    static constexpr int FftSize = 512;
    static constexpr int Hop = 128;

    /// `pinnedHz` fixes the starting tone and forbids jumps to a tone found elsewhere.
    ToneTracker(int sampleRate, std::optional<double> pinnedHz);

    /// Takes the next samples; after each hop calls `onFrame` with the tone in Hz, the
    /// white-noise power per sample near it, and whether a tone has been found.
    template <typename OnFrame>
    void Put(std::span<const float> samples, OnFrame&& onFrame) {
        for (const float sample : samples) {
            m_window[m_fill++] = sample;
            if (m_fill == FftSize) {
                AnalyseFrame();
                onFrame(m_toneHz, m_noisePower, m_acquired);
                std::copy(m_window.begin() + Hop, m_window.end(), m_window.begin());
                m_fill = FftSize - Hop;
            }
        }
    }

    /// The spectrum of the frame just analysed, for a survey of the band beside the tracker:
    /// valid inside `onFrame`; bin k lies at k × sampleRate / FftSize Hz.
    std::span<const kiss_fft_cpx> Spectrum() const { return m_spectrum; }

  private:
    struct FftDeleter {
        void operator()(kiss_fftr_cfg config) const { kiss_fftr_free(config); }
    };

    void AnalyseFrame();
    double PeakNear(double hz, double spanHz, double& score) const;
    double LocalNoise(int centreBin);

    double m_sampleRate;
    std::optional<double> m_pinnedHz;
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, FftDeleter> m_fft;
    std::vector<float> m_window;
    std::vector<float> m_tapered;
    std::vector<float> m_taper;
    std::vector<kiss_fft_cpx> m_spectrum;
    std::vector<double> m_mean;
    std::vector<double> m_meanSquare;
    std::vector<double> m_score;
    std::vector<double> m_scratch;
    double m_taperPower = 0;
    int m_fill = 0;
    int m_lowBin = 0;
    int m_highBin = 0;
    int m_frames = 0;
    double m_toneHz = 0;
    double m_driftPerFrame = 0;
    double m_noisePower = 0;
    bool m_acquired = false;
    int m_candidateBin = -1;
    int m_candidateFrames = 0;
    int m_strayFrames = 0;
    int m_unheardFrames = 0;
};

}  // namespace kelma::audio
