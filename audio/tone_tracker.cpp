// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "tone_tracker.h"

#include "tone_following.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

using namespace tone_following;

constexpr double LowestToneHz = 300;
constexpr double HighestToneHz = 2500;
/// The bin statistics forget with this time constant: long enough to see keying, short
/// enough for a fade and a drift of 10 Hz/s.
constexpr double MemorySeconds = 0.5;
/// Drift of 10 Hz/s and 1-second corrections of the same size are followed at this rate.
constexpr double FollowHzPerSecond = 30;
/// Only this close to the followed tone does a peak pull it.
constexpr double FollowSpanHz = 30;
/// A tone is taken when its keying stands this far above the noise's variation...
constexpr double AcquireRatio = 2.2;
/// Near the tone followed, where noise has few bins to win in, a weaker peak still leads.
constexpr double FollowRatio = 1.4;
/// ...in the same bin for this long.
constexpr double AcquireSeconds = 0.4;
/// A followed tone that has gone this much weaker than one elsewhere, for this long, is left.
constexpr double StrayRatio = 0.25;
constexpr double StraySeconds = 2;
constexpr double NoiseSpanHz = 250;
constexpr double LeastKeyedShare = 0.35;
/// How fast the drift learnt from the followed tone adapts, per frame.
constexpr double DriftLearning = 0.01;
/// How fast a carried drift dies away while no tone is heard, per frame (about 3 s).
constexpr double DriftFading = 0.995;

}  // namespace

ToneTracker::ToneTracker(int sampleRate, std::optional<double> pinnedHz)
    : m_sampleRate(sampleRate),
      m_pinnedHz(pinnedHz),
      m_fft(FftSize),
      m_window(FftSize),
      m_mean(FftSize / 2 + 1),
      m_meanSquare(FftSize / 2 + 1),
      m_score(FftSize / 2 + 1),
      m_stillMean(FftSize / 2 + 1),
      m_power(FftSize / 2 + 1),
      m_keyed(m_sampleRate / Hop, 0) {
    const double binHz = m_sampleRate / FftSize;
    m_lowBin = std::max(2, static_cast<int>(LowestToneHz / binHz));
    m_highBin = std::min(FftSize / 2 - 2, static_cast<int>(std::ceil(HighestToneHz / binHz)));
    // Until a tone is found the decoder still listens somewhere: in the band where tones are
    // sought, not at 0 Hz, where a sound card's offset or mains hum would pass for one.
    m_toneHz = (m_lowBin + m_highBin) * binHz / 2;
    if (m_pinnedHz) {
        m_toneHz = *m_pinnedHz;
        m_acquired = true;
    }
    m_keyed = {m_sampleRate / Hop, m_toneHz};
}

bool ToneTracker::Hearing() const {
    return m_acquired &&
           (!m_keyed.Leads() || m_keyed.SinceKeyedDown() <= LostSeconds * m_sampleRate / Hop);
}

FrameBins ToneTracker::Bins() const {
    return {m_power, m_stillMean, m_lowBin, m_highBin, m_sampleRate / FftSize, m_frames};
}

double ToneTracker::PeakNear(double hz, double spanHz, double& score) const {
    const double binHz = m_sampleRate / FftSize;
    const int low = std::max(m_lowBin, static_cast<int>(std::floor((hz - spanHz) / binHz)));
    const int high = std::min(m_highBin, static_cast<int>(std::ceil((hz + spanHz) / binHz)));
    int best = low;
    for (int bin = low; bin <= high; ++bin) {
        if (m_score[bin] > m_score[best]) {
            best = bin;
        }
    }
    score = m_score[best];
    // A parabola through the peak and its neighbours places the tone between bins.
    const double left = m_score[best - 1];
    const double right = m_score[best + 1];
    const double curvature = left - 2 * m_score[best] + right;
    const double offset =
        curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
    return (best + offset) * binHz;
}

double ToneTracker::LocalNoise(int centreBin) {
    const double binHz = m_sampleRate / FftSize;
    const int span = static_cast<int>(NoiseSpanHz / binHz);
    std::vector<double>& values = m_scratch;
    values.clear();
    for (int bin = std::max(1, centreBin - span);
         bin <= std::min(FftSize / 2 - 1, centreBin + span); ++bin) {
        if (std::abs(bin - centreBin) > 2) {
            values.push_back(m_mean[bin]);
        }
    }
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle / m_fft.WindowPower();
}

void ToneTracker::ShiftWithDrift() {
    // While the frames keyed down lead a fast drift, the averages of each bin move with it,
    // so the drifting tone stays in its bins as a steady one does, where it is now rather
    // than smeared over where it was, for when the averages lead again.
    const double binHz = m_sampleRate / FftSize;
    if (m_keyed.Leads()) {
        m_shiftHz += m_driftPerFrame;
    }
    const auto first = m_mean.begin() + 1;
    const auto last = m_mean.begin() + FftSize / 2;
    const auto firstSquare = m_meanSquare.begin() + 1;
    const auto lastSquare = m_meanSquare.begin() + FftSize / 2;
    for (; m_shiftHz >= binHz / 2; m_shiftHz -= binHz) {
        std::copy_backward(first, last - 1, last);
        std::copy_backward(firstSquare, lastSquare - 1, lastSquare);
    }
    for (; m_shiftHz <= -binHz / 2; m_shiftHz += binHz) {
        std::copy(first + 1, last, first);
        std::copy(firstSquare + 1, lastSquare, firstSquare);
    }
}

double ToneTracker::ScoreBins() {
    m_spectrum = m_fft.Transform(m_window);
    ShiftWithDrift();

    ++m_frames;
    const double framesPerSecond = m_sampleRate / Hop;
    const double forget = std::max(1.0 / m_frames, 1.0 / (MemorySeconds * framesPerSecond));
    for (int bin = 1; bin < FftSize / 2; ++bin) {
        const double power = BinPower(m_spectrum[bin]);
        m_power[bin] = power;
        m_mean[bin] += forget * (power - m_mean[bin]);
        m_stillMean[bin] += forget * (power - m_stillMean[bin]);
        m_meanSquare[bin] += forget * (power * power - m_meanSquare[bin]);
    }
    m_scratch.assign(m_mean.begin() + m_lowBin, m_mean.begin() + m_highBin + 1);
    auto middle = m_scratch.begin() + static_cast<std::ptrdiff_t>(m_scratch.size() / 2);
    std::nth_element(m_scratch.begin(), middle, m_scratch.end());
    const double noise = std::max(*middle, 1e-30);
    // A steady carrier of power c in noise of power n varies by 2cn + n^2 from frame to
    // frame; only what varies beyond that is keying.
    for (int bin = 1; bin < FftSize / 2; ++bin) {
        const double variance = m_meanSquare[bin] - m_mean[bin] * m_mean[bin];
        const double steady = 2 * m_mean[bin] * noise - noise * noise;
        const double keyed = std::sqrt(std::max(0.0, variance - steady));
        // A strong carrier's estimate of variation wanders by a lot in absolute terms but
        // little against its own power; keying varies by about its whole power.
        m_score[bin] = keyed > LeastKeyedShare * m_mean[bin] ? keyed : 0.0;
    }
    return noise;
}

void ToneTracker::Acquire(double globalHz, double globalScore, double floor) {
    const double binHz = m_sampleRate / FftSize;
    const int globalBin = static_cast<int>(std::lround(globalHz / binHz));
    const bool steady = m_candidateBin >= 0 && std::abs(globalBin - m_candidateBin) <= 1;
    m_candidateFrames =
        globalScore > AcquireRatio * floor ? (steady ? m_candidateFrames + 1 : 1) : 0;
    m_candidateBin = globalBin;
    if (m_candidateFrames <= 1) {
        m_keyed.ForgetPath();
    }
    m_keyed.Watch(Bins(), globalHz, floor);
    if (m_candidateFrames >= AcquireSeconds * m_sampleRate / Hop) {
        m_acquired = true;
        m_toneHz = globalHz;
        m_keyed.Start(globalHz, m_frames);
        if (m_keyed.Leads()) {
            m_toneHz = m_keyed.Hz();
            m_driftPerFrame = m_keyed.DriftPerFrame();
        }
    }
}

void ToneTracker::Follow(double globalHz, double globalScore, double floor) {
    m_keyed.Follow(Bins(), floor, m_toneHz, m_driftPerFrame);
    if (m_keyed.Leads()) {
        // The averages lag a fast drift and hold an echo of it where it turned: the frames
        // keyed down lead, through the gaps between them too.
        m_toneHz = m_keyed.Hz();
        m_driftPerFrame = m_keyed.DriftPerFrame();
        m_unheardFrames = m_keyed.SinceKeyedDown();
        m_strayFrames = 0;
        return;
    }
    const double localScore = FollowAverages(floor);
    LeaveStray(localScore, globalHz, globalScore, floor);
}

double ToneTracker::FollowAverages(double floor) {
    const double framesPerSecond = m_sampleRate / Hop;
    double localScore = 0;
    // The longer the tone has not been heard, the farther it may have drifted.
    const double unheard = m_unheardFrames / framesPerSecond;
    const double span = std::min(WidestFollowSpanHz, FollowSpanHz + DriftHzPerSecond * unheard);
    const double localHz = PeakNear(m_toneHz, span, localScore);
    const double step = FollowHzPerSecond / framesPerSecond;
    // Close by, a weak peak leads; once the tone has been lost a while, only a clear one
    // does, and it is taken at once.
    const bool lost = unheard > LostSeconds;
    const bool heard = localScore > (lost ? AcquireRatio : FollowRatio) * floor;
    m_unheardFrames = heard ? 0 : m_unheardFrames + 1;
    if (heard && lost) {
        m_toneHz = localHz;
        m_driftPerFrame = 0;
    } else if (heard) {
        const double move = std::clamp(localHz - m_toneHz, -step, step);
        m_toneHz += move;
        // Only a clear tone teaches the drift: noise would teach a random one.
        if (localScore > AcquireRatio * floor) {
            m_driftPerFrame += DriftLearning * (move - m_driftPerFrame);
        }
    } else {
        // Through a fade or a gap between lines the tone goes on drifting as it did, for
        // a while: a drift carried on unchecked would take the tone anywhere.
        m_toneHz += std::clamp(m_driftPerFrame, -step, step);
        m_driftPerFrame *= DriftFading;
    }
    return localScore;
}

void ToneTracker::LeaveStray(double localScore, double globalHz, double globalScore, double floor) {
    // Counted up while the tone followed is much weaker than the best one, down while it
    // is not, so a fade of the best one does not reset the count.
    const bool stray = localScore < StrayRatio * globalScore && globalScore > AcquireRatio * floor;
    m_strayFrames = std::max(0, m_strayFrames + (stray ? 1 : -1));
    const double framesPerSecond = m_sampleRate / Hop;
    if (!m_pinnedHz && m_strayFrames > StraySeconds * framesPerSecond) {
        m_toneHz = globalHz;
        m_driftPerFrame = 0;
        m_strayFrames = 0;
    }
}

double ToneTracker::ToldHz() {
    // The frames keyed down follow the tone without lag: what they showed a lag ago, unless
    // they did not lead or were lost then, and the tone was where it is now less its drift
    // since.
    const auto lag = static_cast<std::size_t>(LagSeconds * m_sampleRate / Hop);
    const std::optional<double> keyedHz = m_keyed.HzLagAgo(lag);
    if (!m_keyed.Leads()) {
        return m_toneHz;
    }
    return keyedHz.value_or(m_toneHz - m_steadyDriftPerFrame * static_cast<double>(lag));
}

void ToneTracker::AnalyseFrame() {
    const double floor = ScoreBins();
    const double binHz = m_sampleRate / FftSize;
    double globalScore = 0;
    const double globalHz = PeakNear((m_lowBin + m_highBin) * binHz / 2,
                                     (m_highBin - m_lowBin) * binHz / 2, globalScore);
    if (m_acquired) {
        Follow(globalHz, globalScore, floor);
    } else {
        Acquire(globalHz, globalScore, floor);
    }
    m_steadyDriftPerFrame =
        m_keyed.Fitting()
            ? m_driftPerFrame
            : m_steadyDriftPerFrame + DriftSmoothing * (m_driftPerFrame - m_steadyDriftPerFrame);
    const int toneBin =
        std::clamp(static_cast<int>(std::lround(m_toneHz / binHz)), 1, FftSize / 2 - 1);
    m_noisePower = LocalNoise(toneBin);
}

}  // namespace kelma::audio
