// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <optional>
#include <span>

namespace kelma::audio {

/// No keying was heard near the tone the user pinned.
struct PinnedToneMiss {
    double pinnedHz = 0;
    std::optional<double> keyedHz;  ///< the most keyed tone of the band, when one is keyed
};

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
    /// With the tone pinned: a recording where no keying was heard near it, told once at its
    /// end; listening, told after a while without keying near it and again when what is heard
    /// changes, none once keying is heard near it again.
    virtual void OnPinnedToneMiss(const std::optional<PinnedToneMiss>& /*miss*/) {}
};

}  // namespace kelma::audio
