// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "keyed_down_follower.h"

#include "tone_following.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

using namespace tone_following;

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

}  // namespace

KeyedDownFollower::KeyedDownFollower(double framesPerSecond, double startHz)
    : m_framesPerSecond(framesPerSecond), m_hz(startHz) {}

bool KeyedDownFollower::Fitting() const {
    return m_path.points < FittedFrames;
}

void KeyedDownFollower::Watch(const FrameBins& bins, double hz, double floor) {
    if (const std::optional<KeyedDown> keyed = KeyedDownNear(bins, hz, KeyedDownSpanHz, floor)) {
        m_path.Add(bins.frame, keyed->hz);
    }
}

void KeyedDownFollower::Start(double hz, int frame) {
    // Frames keyed down place the candidate better than the averages, which lag a drifting
    // tone, and where there are enough of them, tell the drift it is found with.
    m_hz = hz;
    if (m_path.points >= FewestFittedFrames) {
        const double most = MostDriftHzPerSecond / m_framesPerSecond;
        m_hz = m_path.At(frame);
        m_driftPerFrame = std::clamp(m_path.Slope(), -most, most);
        m_steadyDriftPerFrame = m_driftPerFrame;
        m_sinceKeyedDown = 0;
        ChooseLeader();
    }
}

std::optional<KeyedDownFollower::KeyedDown> KeyedDownFollower::KeyedDownNear(const FrameBins& bins,
                                                                             double hz,
                                                                             double spanHz,
                                                                             double floor) {
    const std::span<const double> power = bins.power;
    const int low = std::max(bins.lowBin, static_cast<int>(std::floor((hz - spanHz) / bins.binHz)));
    const int high =
        std::min(bins.highBin, static_cast<int>(std::ceil((hz + spanHz) / bins.binHz)));
    int best = low;
    for (int bin = low; bin <= high; ++bin) {
        if (power[bin] > power[best]) {
            best = bin;
        }
    }
    // A peak at the edge of the span is only the slope of one outside it.
    if (power[best - 1] > power[best] || power[best + 1] > power[best] ||
        power[best] < KeyedDownRatio * std::max(floor, QuietestBinPower) ||
        power[best] < KeyedOverAverage * bins.stillMean[best]) {
        return std::nullopt;
    }
    // A frame keyed down for only part of its length places the tone less well, and where
    // the tone drifts, at the part's own moment: only frames near the full level count. The
    // level sinks slowly while none reaches it, so a fade does not shut them all out.
    if (power[best] < KeyedDownShare * m_keyedDownLevel) {
        m_keyedDownLevel *= KeyedDownLevelSinking;
        return std::nullopt;
    }
    m_keyedDownLevel += KeyedDownLevelLearning * (power[best] - m_keyedDownLevel);
    const double trust =
        std::min(1.0, power[best] / (FullTrustRatio * std::max(floor, QuietestBinPower)));
    // A parabola through the logarithms places the peak of a Hann window's lobe, which is
    // near a Gaussian, within a small share of a bin.
    const double left = std::log(std::max(power[best - 1], 1e-30));
    const double middle = std::log(power[best]);
    const double right = std::log(std::max(power[best + 1], 1e-30));
    const double curvature = left - 2 * middle + right;
    const double offset =
        curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
    return KeyedDown{(best + offset) * bins.binHz, trust};
}

void KeyedDownFollower::Path::Add(double frame, double hz) {
    points += 1;
    sumFrame += frame;
    sumFrameSquare += frame * frame;
    sumHz += hz;
    sumFrameHz += frame * hz;
}

double KeyedDownFollower::Path::Slope() const {
    const double spread = points * sumFrameSquare - sumFrame * sumFrame;
    return spread > 0 ? (points * sumFrameHz - sumFrame * sumHz) / spread : 0.0;
}

double KeyedDownFollower::Path::At(double frame) const {
    return (sumHz + Slope() * (frame * points - sumFrame)) / points;
}

void KeyedDownFollower::ChooseLeader() {
    // Once leading, the frames keyed down go on leading through a turn of the drift, which
    // passes through none, and only hand the tone back to the averages when it has been
    // slow for a while, or they have lost it.
    const double drift = std::abs(m_steadyDriftPerFrame) * m_framesPerSecond;
    m_slowFrames = drift > FastDriftHzPerSecond ? 0 : m_slowFrames + 1;
    const bool fitted = m_path.points >= FewestFittedFrames &&
                        m_sinceKeyedDown < KeyedDownTrustSeconds * m_framesPerSecond;
    m_leads =
        fitted && (m_leads ? m_slowFrames < SlowSeconds * m_framesPerSecond : m_slowFrames == 0);
}

void KeyedDownFollower::Follow(const FrameBins& bins, double floor, double averagesHz,
                               double averagesDriftPerFrame) {
    // A second-order loop, whose drift is the integral of its corrections, started from a
    // line fitted to its first frames.
    const double drifted = m_hz + m_driftPerFrame;
    const double learnt = std::abs(m_driftPerFrame) * m_framesPerSecond;
    const double doubt = DriftHzPerSecond + LearntDriftDoubt * learnt;
    const double widest = WidestFollowSpanHz + LearntDriftSeconds * learnt;
    const double since = m_sinceKeyedDown / m_framesPerSecond;
    const double span = std::min(widest, KeyedDownSpanHz + doubt * since);
    const std::optional<KeyedDown> keyed = KeyedDownNear(bins, drifted, span, floor);
    if (keyed) {
        Correct(*keyed, drifted, bins.frame);
        m_sinceKeyedDown = 0;
    } else {
        m_hz = drifted;
        // Lost for longer than it trusts itself, it starts again from the averages' tone.
        if (++m_sinceKeyedDown >= KeyedDownTrustSeconds * m_framesPerSecond) {
            m_hz = averagesHz;
            m_driftPerFrame = averagesDriftPerFrame;
            m_steadyDriftPerFrame = averagesDriftPerFrame;
            m_path = {};
        }
    }
    ChooseLeader();
}

void KeyedDownFollower::Correct(const KeyedDown& keyed, double drifted, int frame) {
    const double most = MostDriftHzPerSecond / m_framesPerSecond;
    const double error = keyed.hz - drifted;
    if (m_path.points < FittedFrames) {
        m_path.Add(frame, keyed.hz);
        m_hz = m_path.At(frame);
        if (m_path.points >= FewestFittedFrames) {
            m_driftPerFrame = std::clamp(m_path.Slope(), -most, most);
            m_steadyDriftPerFrame = m_driftPerFrame;
        }
    } else if (m_sinceKeyedDown / m_framesPerSecond > LostSeconds) {
        // Found again after a while, the tone is taken where it is, and how far it was from
        // where it was thought tells nothing of its drift.
        m_hz = drifted + keyed.trust * error;
    } else {
        // A weak frame, which places the tone less well, moves it less.
        m_hz = drifted + KeyedDownFollowing * keyed.trust * error;
        m_driftPerFrame =
            std::clamp(m_driftPerFrame + KeyedDownDriftLearning * keyed.trust * keyed.trust * error,
                       -most, most);
        m_steadyDriftPerFrame += DriftSmoothing * (m_driftPerFrame - m_steadyDriftPerFrame);
    }
}

std::optional<double> KeyedDownFollower::HzLagAgo(std::size_t lag) {
    if (!m_leads) {
        m_history.clear();
        return std::nullopt;
    }
    m_history.push_back(m_hz);
    while (m_history.size() > lag + 1) {
        m_history.pop_front();
    }
    if (m_history.size() <= lag || m_sinceKeyedDown > static_cast<int>(lag)) {
        return std::nullopt;
    }
    return m_history.front();
}

}  // namespace kelma::audio
