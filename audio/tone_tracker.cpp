// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "tone_tracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelma::audio {

namespace {

constexpr double LowestToneHz = 300;
constexpr double HighestToneHz = 2500;
/// The bin statistics forget with this time constant: long enough to see keying, short
/// enough for a fade and a drift of 10 Hz/s.
constexpr double MemorySeconds = 0.5;
/// Drift of 10 Hz/s and 1-second corrections of the same size are followed at this rate.
constexpr double FollowHzPerSecond = 30;
/// Only this close to the followed tone does a peak pull it.
constexpr double FollowSpanHz = 30;
/// The drift the search around a tone not heard for a while allows for, up to a widest span.
constexpr double DriftHzPerSecond = 12;
constexpr double WidestFollowSpanHz = 150;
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

/// A frame keyed down shows the tone where it is at that moment, to a hertz or so, when it
/// stands this far above the noise of a bin (no noise bin gets there in years) and this far
/// above its bin's own average, kept still (which a steady carrier never does).
constexpr double KeyedDownRatio = 250;
constexpr double KeyedOverAverage = 1.5;
/// About what rounding to 16 bits leaves in a bin: a recording without noise is no quieter.
constexpr double QuietestBinPower = 1e-8;
/// A frame keyed down for only part of its length places the tone less well: only those near
/// the level of whole ones count, a level that sinks slowly while none reaches it.
constexpr double KeyedDownShare = 0.5;
constexpr double KeyedDownLevelLearning = 0.1;
constexpr double KeyedDownLevelSinking = 0.995;
/// A frame this far above the noise is followed in full, weaker ones in proportion.
constexpr double FullTrustRatio = 300;
/// Such frames are followed closely, so a turn of the drift costs a few hertz for a few
/// frames; only this close to where the tone is expected, widening with the time since one.
constexpr double KeyedDownSpanHz = 40;
constexpr double KeyedDownFollowing = 0.6;
constexpr double KeyedDownDriftLearning = 0.1;
/// The drift of the first of them is a straight line fitted to so many, once there are
/// enough to tell it.
constexpr double FittedFrames = 60;
constexpr double FewestFittedFrames = 8;
/// A drift faster than this, which the averages cannot follow, is followed by the frames
/// keyed down instead, and the averages move with it; slower ones are left to the averages.
constexpr double FastDriftHzPerSecond = 18;
constexpr double SlowSeconds = 5;
/// For this long after a frame keyed down, a fast drift goes on as it did without one:
/// longer than the gap between lines, over which a satellite's Doppler drift goes on.
constexpr double KeyedDownTrustSeconds = 3;
/// A drift learnt may have gone on, stopped or turned in that time: the span widens by
/// twice it, up to where it reaches over the gap between two lines.
constexpr double LearntDriftDoubt = 2;
constexpr double LearntDriftSeconds = 3;
/// Faster than any satellite's Doppler drift on a tone in the audio band.
constexpr double MostDriftHzPerSecond = 300;
/// The drift told is carried seconds back over the look-ahead, where the jitter of one that
/// follows a turn within a few frames would move the tone by hertz.
constexpr double DriftSmoothing = 0.03;

}  // namespace

ToneTracker::ToneTracker(int sampleRate, std::optional<double> pinnedHz)
    : m_sampleRate(sampleRate),
      m_pinnedHz(pinnedHz),
      m_fft(kiss_fftr_alloc(FftSize, 0, nullptr, nullptr)),
      m_window(FftSize),
      m_tapered(FftSize),
      m_taper(FftSize),
      m_spectrum(FftSize / 2 + 1),
      m_mean(FftSize / 2 + 1),
      m_meanSquare(FftSize / 2 + 1),
      m_score(FftSize / 2 + 1),
      m_stillMean(FftSize / 2 + 1),
      m_power(FftSize / 2 + 1) {
    for (int index = 0; index < FftSize; ++index) {
        m_taper[index] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * index / FftSize));
        m_taperPower += static_cast<double>(m_taper[index]) * m_taper[index];
    }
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
    m_keyedHz = m_toneHz;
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

std::optional<ToneTracker::KeyedDown> ToneTracker::KeyedDownNear(double hz, double spanHz,
                                                                 double floor) {
    const double binHz = m_sampleRate / FftSize;
    const int low = std::max(m_lowBin, static_cast<int>(std::floor((hz - spanHz) / binHz)));
    const int high = std::min(m_highBin, static_cast<int>(std::ceil((hz + spanHz) / binHz)));
    int best = low;
    for (int bin = low; bin <= high; ++bin) {
        if (m_power[bin] > m_power[best]) {
            best = bin;
        }
    }
    // A peak at the edge of the span is only the slope of one outside it.
    if (m_power[best - 1] > m_power[best] || m_power[best + 1] > m_power[best] ||
        m_power[best] < KeyedDownRatio * std::max(floor, QuietestBinPower) ||
        m_power[best] < KeyedOverAverage * m_stillMean[best]) {
        return std::nullopt;
    }
    // A frame keyed down for only part of its length places the tone less well, and where
    // the tone drifts, at the part's own moment: only frames near the full level count. The
    // level sinks slowly while none reaches it, so a fade does not shut them all out.
    if (m_power[best] < KeyedDownShare * m_keyedDownLevel) {
        m_keyedDownLevel *= KeyedDownLevelSinking;
        return std::nullopt;
    }
    m_keyedDownLevel += KeyedDownLevelLearning * (m_power[best] - m_keyedDownLevel);
    const double trust =
        std::min(1.0, m_power[best] / (FullTrustRatio * std::max(floor, QuietestBinPower)));
    // A parabola through the logarithms places the peak of a Hann window's lobe, which is
    // near a Gaussian, within a small share of a bin.
    const double left = std::log(std::max(m_power[best - 1], 1e-30));
    const double middle = std::log(m_power[best]);
    const double right = std::log(std::max(m_power[best + 1], 1e-30));
    const double curvature = left - 2 * middle + right;
    const double offset =
        curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
    return KeyedDown{(best + offset) * binHz, trust};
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
    return *middle / m_taperPower;
}

void ToneTracker::ShiftWithDrift() {
    // While the frames keyed down lead a fast drift, the averages of each bin move with it,
    // so the drifting tone stays in its bins as a steady one does, where it is now rather
    // than smeared over where it was, for when the averages lead again.
    const double binHz = m_sampleRate / FftSize;
    if (KeyedDownLeads()) {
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
    for (int index = 0; index < FftSize; ++index) {
        m_tapered[index] = m_window[index] * m_taper[index];
    }
    kiss_fftr(m_fft.get(), m_tapered.data(), m_spectrum.data());
    ShiftWithDrift();

    ++m_frames;
    const double framesPerSecond = m_sampleRate / Hop;
    const double forget = std::max(1.0 / m_frames, 1.0 / (MemorySeconds * framesPerSecond));
    for (int bin = 1; bin < FftSize / 2; ++bin) {
        const double power = static_cast<double>(m_spectrum[bin].r) * m_spectrum[bin].r +
                             static_cast<double>(m_spectrum[bin].i) * m_spectrum[bin].i;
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
    // Frames keyed down place the candidate better than the averages, which lag a drifting
    // tone, and where there are enough of them, tell the drift it is found with.
    if (m_candidateFrames <= 1) {
        m_keyedPath = {};
    }
    if (const std::optional<KeyedDown> keyed = KeyedDownNear(globalHz, KeyedDownSpanHz, floor)) {
        m_keyedPath.Add(m_frames, keyed->hz);
    }
    if (m_candidateFrames >= AcquireSeconds * m_sampleRate / Hop) {
        m_acquired = true;
        m_toneHz = globalHz;
        m_keyedHz = globalHz;
        if (m_keyedPath.points >= FewestFittedFrames) {
            const double most = MostDriftHzPerSecond * Hop / m_sampleRate;
            m_keyedHz = m_keyedPath.At(m_frames);
            m_keyedDriftPerFrame = std::clamp(m_keyedPath.Slope(), -most, most);
            m_keyedSteadyDriftPerFrame = m_keyedDriftPerFrame;
            m_sinceKeyedDown = 0;
            ChooseLeader();
            if (KeyedDownLeads()) {
                m_toneHz = m_keyedHz;
                m_driftPerFrame = m_keyedDriftPerFrame;
            }
        }
    }
}

void ToneTracker::Path::Add(double frame, double hz) {
    points += 1;
    sumFrame += frame;
    sumFrameSquare += frame * frame;
    sumHz += hz;
    sumFrameHz += frame * hz;
}

double ToneTracker::Path::Slope() const {
    const double spread = points * sumFrameSquare - sumFrame * sumFrame;
    return spread > 0 ? (points * sumFrameHz - sumFrame * sumHz) / spread : 0.0;
}

double ToneTracker::Path::At(double frame) const {
    return (sumHz + Slope() * (frame * points - sumFrame)) / points;
}

bool ToneTracker::KeyedDownLeads() const {
    return m_keyedLeads;
}

void ToneTracker::ChooseLeader() {
    // Once leading, the frames keyed down go on leading through a turn of the drift, which
    // passes through none, and only hand the tone back to the averages when it has been
    // slow for a while, or they have lost it.
    const double framesPerSecond = m_sampleRate / Hop;
    const double drift = std::abs(m_keyedSteadyDriftPerFrame) * framesPerSecond;
    m_slowFrames = drift > FastDriftHzPerSecond ? 0 : m_slowFrames + 1;
    const bool fitted = m_keyedPath.points >= FewestFittedFrames &&
                        m_sinceKeyedDown < KeyedDownTrustSeconds * framesPerSecond;
    m_keyedLeads =
        fitted && (m_keyedLeads ? m_slowFrames < SlowSeconds * framesPerSecond : m_slowFrames == 0);
}

void ToneTracker::FollowKeyedDown(double floor) {
    // A second follower, of the frames keyed down alone: a second-order loop, whose drift
    // is the integral of its corrections, started from a line fitted to its first frames.
    const double framesPerSecond = m_sampleRate / Hop;
    const double most = MostDriftHzPerSecond / framesPerSecond;
    const double drifted = m_keyedHz + m_keyedDriftPerFrame;
    const double learnt = std::abs(m_keyedDriftPerFrame) * framesPerSecond;
    const double doubt = DriftHzPerSecond + LearntDriftDoubt * learnt;
    const double widest = WidestFollowSpanHz + LearntDriftSeconds * learnt;
    const double since = m_sinceKeyedDown / framesPerSecond;
    const double span = std::min(widest, KeyedDownSpanHz + doubt * since);
    const std::optional<KeyedDown> keyed = KeyedDownNear(drifted, span, floor);
    if (!keyed) {
        m_keyedHz = drifted;
        // Lost for longer than it trusts itself, it starts again from the averages' tone.
        if (++m_sinceKeyedDown >= KeyedDownTrustSeconds * framesPerSecond) {
            m_keyedHz = m_toneHz;
            m_keyedDriftPerFrame = m_driftPerFrame;
            m_keyedSteadyDriftPerFrame = m_driftPerFrame;
            m_keyedPath = {};
        }
        return;
    }
    const double error = keyed->hz - drifted;
    if (m_keyedPath.points < FittedFrames) {
        m_keyedPath.Add(m_frames, keyed->hz);
        m_keyedHz = m_keyedPath.At(m_frames);
        if (m_keyedPath.points >= FewestFittedFrames) {
            m_keyedDriftPerFrame = std::clamp(m_keyedPath.Slope(), -most, most);
            m_keyedSteadyDriftPerFrame = m_keyedDriftPerFrame;
        }
    } else if (since > LostSeconds) {
        // Found again after a while, the tone is taken where it is, and how far it was from
        // where it was thought tells nothing of its drift.
        m_keyedHz = drifted + keyed->trust * error;
    } else {
        // A weak frame, which places the tone less well, moves it less.
        m_keyedHz = drifted + KeyedDownFollowing * keyed->trust * error;
        m_keyedDriftPerFrame = std::clamp(
            m_keyedDriftPerFrame + KeyedDownDriftLearning * keyed->trust * keyed->trust * error,
            -most, most);
        m_keyedSteadyDriftPerFrame +=
            DriftSmoothing * (m_keyedDriftPerFrame - m_keyedSteadyDriftPerFrame);
    }
    m_sinceKeyedDown = 0;
}

void ToneTracker::Follow(double globalHz, double globalScore, double floor) {
    FollowKeyedDown(floor);
    ChooseLeader();
    const double framesPerSecond = m_sampleRate / Hop;
    if (KeyedDownLeads()) {
        // The averages lag a fast drift and hold an echo of it where it turned: the frames
        // keyed down lead, through the gaps between them too.
        m_toneHz = m_keyedHz;
        m_driftPerFrame = m_keyedDriftPerFrame;
        m_unheardFrames = m_sinceKeyedDown;
        m_strayFrames = 0;
        return;
    }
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
    // Counted up while the tone followed is much weaker than the best one, down while it
    // is not, so a fade of the best one does not reset the count.
    const bool stray = localScore < StrayRatio * globalScore && globalScore > AcquireRatio * floor;
    m_strayFrames = std::max(0, m_strayFrames + (stray ? 1 : -1));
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
    if (!KeyedDownLeads()) {
        m_keyedHistory.clear();
        return m_toneHz;
    }
    const auto lag = static_cast<std::size_t>(LagSeconds * m_sampleRate / Hop);
    m_keyedHistory.push_back(m_keyedHz);
    while (m_keyedHistory.size() > lag + 1) {
        m_keyedHistory.pop_front();
    }
    if (m_keyedHistory.size() <= lag || m_sinceKeyedDown > static_cast<int>(lag)) {
        return m_toneHz - m_steadyDriftPerFrame * static_cast<double>(lag);
    }
    return m_keyedHistory.front();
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
        m_keyedPath.points < FittedFrames
            ? m_driftPerFrame
            : m_steadyDriftPerFrame + DriftSmoothing * (m_driftPerFrame - m_steadyDriftPerFrame);
    const int toneBin =
        std::clamp(static_cast<int>(std::lround(m_toneHz / binHz)), 1, FftSize / 2 - 1);
    m_noisePower = LocalNoise(toneBin);
}

}  // namespace kelma::audio
