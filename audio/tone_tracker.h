// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "keyed_down_follower.h"
#include "spectrum.h"

#include <optional>
#include <span>
#include <vector>

namespace kelma::audio {

/// Finds the keyed tone in a recording and follows its drift, frame by frame of a short-time
/// spectrum. A tone that is keyed on and off varies in power from frame to frame, a steady
/// carrier and noise hardly do, so bins are ranked by that variation; following moves only a
/// little per frame and only near the tone it follows, so a carrier a few bins away cannot
/// capture it, and a fade leaves the tone where it was. A drift faster than that following
/// (a satellite's Doppler shift near closest approach, up to 150 Hz/s) is followed instead
/// by the frames keyed down, which show the tone where it is at that moment.
class ToneTracker {
  public:
    static constexpr int FftSize = 512;
    static constexpr int Hop = 128;
    /// The averages lag the signal by about this much; the tone is told as it was then.
    static constexpr double LagSeconds = 0.5;

    /// `pinnedHz` fixes the starting tone and forbids jumps to a tone found elsewhere.
    ToneTracker(int sampleRate, std::optional<double> pinnedHz);

    /// Takes the next samples; after each hop calls `onFrame` with the tone in Hz, its drift
    /// in Hz/s, the white-noise power per sample near it, and whether a tone has been found.
    template <typename OnFrame>
    void Put(std::span<const float> samples, OnFrame&& onFrame) {
        for (const float sample : samples) {
            m_window[m_fill++] = sample;
            if (m_fill == FftSize) {
                AnalyseFrame();
                onFrame(ToldHz(), m_steadyDriftPerFrame * m_sampleRate / Hop, m_noisePower,
                        m_acquired);
                std::copy(m_window.begin() + Hop, m_window.end(), m_window.begin());
                m_fill = FftSize - Hop;
            }
        }
    }

    /// The spectrum of the frame just analysed, for a survey of the band beside the tracker:
    /// valid inside `onFrame`; bin k lies at k × sampleRate / FftSize Hz.
    std::span<const kiss_fft_cpx> Spectrum() const { return m_spectrum; }

    /// Whether the tone told is one heard lately, rather than carried on where a fast drift
    /// was taking it: valid inside `onFrame`.
    bool Hearing() const;

  private:
    void AnalyseFrame();
    /// Updates the averages with the next frame; returns the noise floor of the scores.
    double ScoreBins();
    void ShiftWithDrift();
    void Acquire(double globalHz, double globalScore, double floor);
    void Follow(double globalHz, double globalScore, double floor);
    /// Follows the averages' peak near the tone; returns the peak's score.
    double FollowAverages(double floor);
    /// Leaves a tone followed that has long been much weaker than the best one elsewhere.
    void LeaveStray(double localScore, double globalHz, double globalScore, double floor);
    FrameBins Bins() const;
    /// The tone as it was a lag ago: where the averages lead, what they show now.
    double ToldHz();
    double PeakNear(double hz, double spanHz, double& score) const;
    double LocalNoise(int centreBin);

    double m_sampleRate;
    std::optional<double> m_pinnedHz;
    HannSpectrum m_fft;
    std::vector<float> m_window;
    std::span<const kiss_fft_cpx> m_spectrum;
    std::vector<double> m_mean;
    std::vector<double> m_meanSquare;
    std::vector<double> m_score;
    std::vector<double> m_stillMean;  ///< as `m_mean`, but not moved with the drift
    std::vector<double> m_power;      ///< of this frame
    std::vector<double> m_scratch;
    int m_fill = 0;
    int m_lowBin = 0;
    int m_highBin = 0;
    int m_frames = 0;
    double m_toneHz = 0;
    double m_driftPerFrame = 0;
    double m_steadyDriftPerFrame = 0;  ///< smoothed, as told
    /// How far the averages have drifted short of a whole bin.
    double m_shiftHz = 0;
    double m_noisePower = 0;
    bool m_acquired = false;
    int m_candidateBin = -1;
    int m_candidateFrames = 0;
    int m_strayFrames = 0;
    int m_unheardFrames = 0;
    KeyedDownFollower m_keyed;
};

}  // namespace kelma::audio
