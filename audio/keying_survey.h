// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder_observer.h"

#include <kiss_fftr.h>
#include <optional>
#include <span>
#include <vector>

namespace kelma::audio {

/// Which tones of the band are keyed, from the tone tracker's spectrum frames. The tracker
/// looks only near its tone once it has one; this looks at the whole band beside it, to tell
/// a user whose pinned tone is not where the keying is where it is. A bin counts as keyed as
/// the tracker judges it (its power varying from frame to frame beyond what noise and a
/// steady carrier give), and only for as long as it stays keyed longer than noise manages.
class KeyingSurvey {
  public:
    /// `toneHz` is where the keying is expected: the tone the user pinned.
    KeyingSurvey(int sampleRate, int fftSize, int hop, double toneHz);

    /// Takes the spectrum of the next frame and the tone the decoder follows in it.
    void Put(std::span<const kiss_fft_cpx> spectrum, double followedHz);

    /// Since the start or `Restart`: how long keying was heard near the expected tone, or
    /// where it drifted to, and how long the survey has listened.
    double KeyedNearSeconds() const { return m_keyedNearFrames / m_framesPerSecond; }
    double Seconds() const { return m_frames / m_framesPerSecond; }
    /// Since the start or `Restart`: the tone keyed most, where one was keyed long enough.
    std::optional<double> MostKeyedHz() const;
    /// The decoder read a beacon line at the tone it follows: the expected tone is there now.
    void AcceptFollowedTone();
    /// Begins the counts anew; the statistics that judge keying go on.
    void Restart();

  private:
    void Judge(std::span<const kiss_fft_cpx> spectrum);
    bool KeyedNear(double hz) const;

    double m_binHz;
    double m_framesPerSecond;
    int m_lowBin;
    int m_highBin;
    int m_runFrames;
    int m_statisticFrames = 0;
    std::vector<double> m_mean;
    std::vector<double> m_meanSquare;
    std::vector<double> m_score;  ///< keying over the noise's variation, this frame
    std::vector<int> m_run;       ///< frames each bin has been keyed in a row
    std::vector<double> m_strength;
    std::vector<int> m_keyedFrames;
    std::vector<double> m_scratch;
    double m_frames = 0;
    double m_keyedNearFrames = 0;
    double m_toneHz;
    double m_followedHz;
};

/// Tells the observer when keying is heard in the band but not near the pinned tone, or
/// nowhere: for a recording once at its end, for listening after a while without keying
/// near the tone and again when that changes.
class PinnedToneWatch {
  public:
    PinnedToneWatch(int sampleRate, int fftSize, int hop, double pinnedHz, bool live,
                    DecoderObserver& observer);

    void Put(std::span<const kiss_fft_cpx> spectrum, double followedHz);
    /// A beacon line was read: keying was heard at the tone, however weak.
    void NoteBeaconLine();
    void Finish();

  private:
    std::optional<PinnedToneMiss> Miss() const;
    void Tell(const std::optional<PinnedToneMiss>& miss);

    KeyingSurvey m_survey;
    double m_pinnedHz;
    bool m_live;
    DecoderObserver& m_observer;
    bool m_beaconLineRead = false;
    std::optional<PinnedToneMiss> m_told;
};

}  // namespace kelma::audio
