// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>

namespace kelma::audio {

/// What a window shows of the decoder at work: the samples it hears (at its working rate),
/// the tone it follows and the speed it reads. Called on the thread that feeds the decoder,
/// from inside `Put` and `Finish`; an observer must not feed the decoder from there.
class DecoderObserver {
  public:
    virtual ~DecoderObserver() = default;

    /// The next samples after resampling, mono at `sampleRate`.
    virtual void OnWorkingSamples(std::span<const float> samples, int sampleRate) = 0;
    /// The tone followed at `seconds` into the input; `acquired` once a keyed tone was found.
    virtual void OnTone(double seconds, double toneHz, bool acquired) = 0;
    /// The speed the decoder reads the keying at from now on.
    virtual void OnSpeed(double wpm) = 0;
};

}  // namespace kelma::audio
