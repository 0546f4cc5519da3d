// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>

namespace kelma::audio {

/// One frame of the tone tracker's spectrum, as the follower of frames keyed down reads it.
struct FrameBins {
    std::span<const double> power;      ///< of this frame, per bin
    std::span<const double> stillMean;  ///< each bin's average, not moved with the drift
    int lowBin = 0;                     ///< the band where tones are sought
    int highBin = 0;
    double binHz = 0;
    int frame = 0;  ///< counted from the start
};

/// Follows the tone by the frames keyed down alone. A frame keyed down all through shows
/// the tone where it is at that moment, to a hertz or so, where the averages of the tracker
/// lag it: this follower leads while the drift is faster than the averages can follow (a
/// satellite's Doppler shift near closest approach), through the gaps between lines too.
class KeyedDownFollower {
  public:
    KeyedDownFollower(double framesPerSecond, double startHz);

    /// While a tone is being acquired: forgets the frames seen of an earlier candidate.
    void ForgetPath() { m_path = {}; }
    /// While a tone is being acquired: notes a frame keyed down near the candidate at `hz`.
    void Watch(const FrameBins& bins, double hz, double floor);
    /// The tone is acquired at `hz`: starts from there, or from the frames watched where
    /// there were enough of them to tell the drift.
    void Start(double hz, int frame);
    /// The next frame once acquired; starts again from `averagesHz` and their drift when lost
    /// for longer than it trusts itself.
    void Follow(const FrameBins& bins, double floor, double averagesHz,
                double averagesDriftPerFrame);
    /// Where the tone was `lag` frames ago, when these frames lead and heard it then.
    std::optional<double> HzLagAgo(std::size_t lag);

    bool Leads() const { return m_leads; }
    /// Whether the drift is still being fitted from the first frames.
    bool Fitting() const;
    double Hz() const { return m_hz; }
    double DriftPerFrame() const { return m_driftPerFrame; }
    int SinceKeyedDown() const { return m_sinceKeyedDown; }

  private:
    struct KeyedDown {
        double hz;
        double trust;  ///< from 0 to 1, how well the frame places the tone
    };
    /// A straight line fitted to a tone's path, frame by frame.
    struct Path {
        void Add(double frame, double hz);
        double Slope() const;
        double At(double frame) const;

        double points = 0;
        double sumFrame = 0;
        double sumFrameSquare = 0;
        double sumHz = 0;
        double sumFrameHz = 0;
    };

    /// Where a tone keyed down in this very frame lies near `hz`, if one clearly does.
    std::optional<KeyedDown> KeyedDownNear(const FrameBins& bins, double hz, double spanHz,
                                           double floor);
    void Correct(const KeyedDown& keyed, double drifted, int frame);
    void ChooseLeader();

    double m_framesPerSecond;
    double m_hz;
    std::deque<double> m_history;  ///< over the lag
    double m_driftPerFrame = 0;
    double m_steadyDriftPerFrame = 0;
    Path m_path;
    bool m_leads = false;
    int m_slowFrames = 0;
    int m_sinceKeyedDown = 1 << 20;
    double m_keyedDownLevel = 0;  ///< the power of a frame keyed down all through
};

}  // namespace kelma::audio
