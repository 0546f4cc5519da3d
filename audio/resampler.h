// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decimator.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kelma::audio {

/// Streaming sample-rate conversion of one channel: by our own decimator where the input rate
/// is a whole multiple of the output rate (48 and 16 kHz to 8 kHz, several times faster),
/// through libsamplerate otherwise.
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
    std::span<const float> PutThroughLibrary(std::span<const float> input, bool last);

    std::optional<Decimator> m_decimator;
    void* m_state = nullptr;
    double m_ratio;
    std::vector<float> m_output;
};

}  // namespace kelma::audio
