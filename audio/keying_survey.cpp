// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "keying_survey.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

// The band and the judgement of keying are the tone tracker's, so that what is told as keyed
// here is what the tracker would have found had the tone not been pinned.
constexpr double LowestToneHz = 300;
constexpr double HighestToneHz = 2500;
constexpr double MemorySeconds = 0.5;
constexpr double LeastKeyedShare = 0.35;
constexpr double KeyedRatio = 2.2;
/// Noise keeps a bin keyed for a few frames at a time; keying, for as long as a word.
constexpr double RunSeconds = 0.4;
/// Keying this close to the followed tone is within the decoder's band around it, or near
/// enough for the tracker to move onto it.
constexpr double NearHz = 50;
/// Keyed this long, a tone is no chance: a single beacon line keys for twenty seconds.
constexpr double LeastKeyedSeconds = 2;
/// Listening: how long without keying near the tone before it is told...
constexpr double ListenSeconds = 30;
/// ...and how far the most keyed tone must move to be told again.
constexpr double ChangedHz = 20;

bool SameTone(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < ChangedHz);
}

}  // namespace

KeyingSurvey::KeyingSurvey(int sampleRate, int fftSize, int hop, double toneHz)
    : m_binHz(static_cast<double>(sampleRate) / fftSize),
      m_framesPerSecond(static_cast<double>(sampleRate) / hop),
      m_lowBin(std::max(2, static_cast<int>(LowestToneHz / m_binHz))),
      m_highBin(std::min(fftSize / 2 - 2, static_cast<int>(std::ceil(HighestToneHz / m_binHz)))),
      m_runFrames(static_cast<int>(std::ceil(RunSeconds * m_framesPerSecond))),
      m_mean(static_cast<std::size_t>(fftSize / 2 + 1)),
      m_meanSquare(m_mean.size()),
      m_score(m_mean.size()),
      m_run(m_mean.size()),
      m_strength(m_mean.size()),
      m_keyedFrames(m_mean.size()),
      m_toneHz(toneHz),
      m_followedHz(toneHz) {}

void KeyingSurvey::Judge(std::span<const kiss_fft_cpx> spectrum) {
    ++m_statisticFrames;
    const double forget =
        std::max(1.0 / m_statisticFrames, 1.0 / (MemorySeconds * m_framesPerSecond));
    // One bin beyond the band either side, for the peak's neighbours.
    for (int bin = m_lowBin - 1; bin <= m_highBin + 1; ++bin) {
        const auto& value = spectrum[static_cast<std::size_t>(bin)];
        const double power =
            static_cast<double>(value.r) * value.r + static_cast<double>(value.i) * value.i;
        const auto index = static_cast<std::size_t>(bin);
        m_mean[index] += forget * (power - m_mean[index]);
        m_meanSquare[index] += forget * (power * power - m_meanSquare[index]);
    }
    m_scratch.assign(m_mean.begin() + m_lowBin, m_mean.begin() + m_highBin + 1);
    auto middle = m_scratch.begin() + static_cast<std::ptrdiff_t>(m_scratch.size() / 2);
    std::nth_element(m_scratch.begin(), middle, m_scratch.end());
    const double noise = std::max(*middle, 1e-30);
    for (int bin = m_lowBin - 1; bin <= m_highBin + 1; ++bin) {
        const auto index = static_cast<std::size_t>(bin);
        // A steady carrier of power c in noise of power n varies by 2cn + n^2.
        const double variance = m_meanSquare[index] - m_mean[index] * m_mean[index];
        const double steady = 2 * m_mean[index] * noise - noise * noise;
        const double keyed = std::sqrt(std::max(0.0, variance - steady));
        m_score[index] = keyed > LeastKeyedShare * m_mean[index] ? keyed / noise : 0.0;
        m_run[index] = m_score[index] > KeyedRatio ? m_run[index] + 1 : 0;
    }
}

bool KeyingSurvey::KeyedNear(double hz) const {
    const int low = std::max(m_lowBin, static_cast<int>(std::floor((hz - NearHz) / m_binHz)));
    const int high = std::min(m_highBin, static_cast<int>(std::ceil((hz + NearHz) / m_binHz)));
    for (int bin = low; bin <= high; ++bin) {
        if (m_run[static_cast<std::size_t>(bin)] >= m_runFrames) {
            return true;
        }
    }
    return false;
}

void KeyingSurvey::Put(std::span<const kiss_fft_cpx> spectrum, double followedHz) {
    Judge(spectrum);
    ++m_frames;
    m_followedHz = followedHz;
    for (int bin = m_lowBin - 1; bin <= m_highBin + 1; ++bin) {
        const auto index = static_cast<std::size_t>(bin);
        // Every frame adds to the strength, so that noise weighs alike in every bin.
        m_strength[index] += m_score[index];
        m_keyedFrames[index] += m_run[index] >= m_runFrames ? 1 : 0;
    }
    if (KeyedNear(m_toneHz)) {
        ++m_keyedNearFrames;
        // The tone drifts, and the tracker follows it: where both are on keying, that is
        // where the tone went. Where the tracker wandered off through noise, it is not.
        if (KeyedNear(followedHz)) {
            m_toneHz = followedHz;
        }
    }
}

std::optional<double> KeyingSurvey::MostKeyedHz() const {
    const double leastFrames = LeastKeyedSeconds * m_framesPerSecond;
    int best = -1;
    for (int bin = m_lowBin; bin <= m_highBin; ++bin) {
        const auto index = static_cast<std::size_t>(bin);
        if (m_keyedFrames[index] >= leastFrames &&
            (best < 0 || m_strength[index] > m_strength[static_cast<std::size_t>(best)])) {
            best = bin;
        }
    }
    if (best < 0) {
        return std::nullopt;
    }
    // A parabola through the logarithms of the peak and its neighbours: a tone's power in a
    // Hann-tapered spectrum falls off close to a Gaussian, whose vertex that finds.
    const auto logStrength = [&](int bin) {
        return std::log(std::max(m_strength[static_cast<std::size_t>(bin)], 1e-30));
    };
    const double left = logStrength(best - 1);
    const double centre = logStrength(best);
    const double right = logStrength(best + 1);
    const double curvature = left - 2 * centre + right;
    const double offset =
        curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
    return (best + offset) * m_binHz;
}

void KeyingSurvey::AcceptFollowedTone() {
    m_toneHz = m_followedHz;
}

void KeyingSurvey::Restart() {
    std::fill(m_strength.begin(), m_strength.end(), 0.0);
    std::fill(m_keyedFrames.begin(), m_keyedFrames.end(), 0);
    m_frames = 0;
    m_keyedNearFrames = 0;
}

PinnedToneWatch::PinnedToneWatch(int sampleRate, int fftSize, int hop, double pinnedHz, bool live,
                                 DecoderObserver& observer)
    : m_survey(sampleRate, fftSize, hop, pinnedHz),
      m_pinnedHz(pinnedHz),
      m_live(live),
      m_observer(observer) {}

void PinnedToneWatch::Put(std::span<const kiss_fft_cpx> spectrum, double followedHz) {
    m_survey.Put(spectrum, followedHz);
    if (!m_live) {
        return;
    }
    if (m_beaconLineRead || m_survey.KeyedNearSeconds() >= LeastKeyedSeconds) {
        // Heard at the tone: the next while without is counted from here.
        Tell(std::nullopt);
        m_survey.Restart();
        m_beaconLineRead = false;
    } else if (m_survey.Seconds() >= ListenSeconds) {
        Tell(Miss());
    }
}

void PinnedToneWatch::NoteBeaconLine() {
    m_beaconLineRead = true;
    m_survey.AcceptFollowedTone();
}

void PinnedToneWatch::Finish() {
    if (!m_live && !m_beaconLineRead && m_survey.KeyedNearSeconds() < LeastKeyedSeconds) {
        Tell(Miss());
    }
}

std::optional<PinnedToneMiss> PinnedToneWatch::Miss() const {
    return PinnedToneMiss{m_pinnedHz, m_survey.MostKeyedHz()};
}

void PinnedToneWatch::Tell(const std::optional<PinnedToneMiss>& miss) {
    if (m_told.has_value() == miss.has_value() &&
        (!miss || SameTone(m_told->keyedHz, miss->keyedHz))) {
        return;
    }
    m_observer.OnPinnedToneMiss(miss);
    m_told = miss;
}

}  // namespace kelma::audio
