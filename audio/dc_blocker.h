// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>

namespace kelma::audio {

/// Takes a constant level out of the samples (a sound card's offset, a recording that steps
/// to a level and stays there), leaving the tones above `CornerHz` as they were. Digital
/// silence at a level has no noise to measure a tone against: what little of it leaks
/// through the band around the tone would read as a strong carrier held down for good.
class DcBlocker {
  public:
    /// A tone at 300 Hz, the lowest the tracker looks at, keeps 99.5 % of its amplitude.
    static constexpr double CornerHz = 30;

    explicit DcBlocker(int sampleRate);

    /// Filters `samples` in place.
    void Filter(std::span<float> samples);

  private:
    double m_pole;
    double m_lastInput = 0;
    double m_lastOutput = 0;
};

}  // namespace kelma::audio
