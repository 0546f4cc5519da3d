// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace kelma::bench {

/// How a synthetic pass sounds. SNR is key-down tone power over the noise power in 2,500 Hz.
struct PassOptions {
    int frameCount = 5;
    std::uint64_t seed = 1;
    std::optional<double> snrDb;  ///< no noise when empty
    double wpm = 20;
    double pitchHz = 700;
    double driftHzPerSecond = 0;
    bool driftInSteps = false;  ///< the pitch jumps once a second instead of gliding
    double fadeDepthDb = 0;
    double fadePeriodMinSeconds = 2;
    double fadePeriodMaxSeconds = 10;
    double jitter = 0;  ///< hand-sent: each element and gap stretched by up to this share
    std::optional<double> carrierOffsetHz;  ///< a steady carrier this far from the start pitch
    double carrierLevelDb = -6;             ///< its power relative to the key-down tone
    double riseTimeMs = 5;
    int sampleRate = 8000;
    double leadSeconds = 1.5;        ///< silence before the first and after the last line
    double lineGapSeconds = 2.5;     ///< silence between lines
    double nameFirstShare = 0;       ///< share of the random lines keyed `KELMA QX7KVN ...`
    bool preamble = false;           ///< `VVV` and a word gap before each line
    double shortestSeconds = 0;      ///< the pass lasts at least this long (noise after the lines)
    std::vector<std::string> lines;  ///< keyed instead of random beacon lines when not empty
};

/// `count` beacon lines as the satellite keys them, the same for the same seed.
std::vector<std::string> RandomBeaconLines(int count, std::uint64_t seed);

/// `RandomBeaconLines`, with about `nameFirstShare` of them keyed with the name before the
/// call sign; the same lines as `RandomBeaconLines` when the share is 0.
std::vector<std::string> BeaconLines(int count, std::uint64_t seed, double nameFirstShare);

/// Renders a pass block by block, so that recordings of hours never sit in memory whole.
class PassSynthesizer {
  public:
    explicit PassSynthesizer(PassOptions options);

    /// The lines keyed, in order, and the second at which each begins (after its preamble).
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::vector<double>& LineStarts() const { return m_lineStarts; }
    /// The second at which each line's last element ends.
    const std::vector<double>& LineEnds() const { return m_lineEnds; }
    std::int64_t TotalSamples() const { return m_totalSamples; }
    int SampleRate() const { return m_options.sampleRate; }

    /// Fills `block` with the next samples; returns how many were written (0 at the end).
    std::size_t Render(std::span<float> block);

  private:
    struct KeyDown {
        double start;
        double end;
    };

    void KeyLine(const std::string& line, double& time, std::mt19937_64& random);
    void KeyWordGap(double& time, std::mt19937_64& random);
    double Envelope(double time);
    double Pitch(double time);
    double FadeGain(double time);

    PassOptions m_options;
    std::vector<std::string> m_lines;
    std::vector<double> m_lineStarts;
    std::vector<double> m_lineEnds;
    std::vector<KeyDown> m_keyDowns;
    std::size_t m_nextKeyDown = 0;
    std::int64_t m_totalSamples = 0;
    std::int64_t m_position = 0;
    double m_amplitude = 0.5;
    double m_noiseSigma = 0;
    double m_tonePhase = 0;
    double m_carrierPhase = 0;
    double m_pitch = 0;
    double m_driftSign = 1;
    double m_fadeStart = 0;
    double m_fadePeriod = 1;
    std::mt19937_64 m_noiseRandom;
    std::mt19937_64 m_fadeRandom;
    std::normal_distribution<double> m_normal;
};

/// Writes a whole pass to `path` in `format` (see `RecordingFormats`); returns the reason on
/// failure, empty on success.
std::string WriteRecording(const std::string& path, PassSynthesizer& pass,
                           const std::string& format);

/// Writes `samples` as `WriteRecording` writes a pass.
std::string WriteSamples(const std::string& path, std::span<const float> samples, int sampleRate,
                         const std::string& format);

/// The format names `WriteRecording` knows.
std::vector<std::string> RecordingFormats();

}  // namespace kelma::bench
