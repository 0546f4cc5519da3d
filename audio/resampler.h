// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>
#include <vector>

namespace kelma::audio {

/// Streaming sample-rate conversion of one channel through libsamplerate.
class Resampler {
  public:
    Resampler(int inputRate, int outputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    /// Converts the next input block; `last` flushes what the converter still holds.
    /// The result is valid until the next call.
    std::span<const float> Put(std::span<const float> input, bool last);

  private:
    void* m_state = nullptr;
    double m_ratio;
    std::vector<float> m_output;
};

}  // namespace kelma::audio
