// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelma::audio {

/// Takes the rate down by a whole factor through one linear-phase FIR low-pass, computed only
/// at the output samples kept (a polyphase decimator). The decoder keeps nothing above
/// 2,800 Hz at 8 kHz, so the band from there to where aliases would reach it again is free
/// for the filter's transition: from 48 kHz, 103 taps are flat to 0.002 dB below it and keep
/// whatever would fold into it 79 dB down at least.
class Decimator {
  public:
    /// Flat up to this share of the output rate...
    static constexpr double PassShare = 0.35;
    /// ...and at least this far down from where the first alias would fall on the pass band.
    static constexpr double StopShare = 1 - PassShare;
    static constexpr double RejectionDb = 80;

    explicit Decimator(int factor);

    int Factor() const { return m_factor; }
    std::size_t TapCount() const { return m_taps.size(); }

    /// Output sample n is the filtered input at sample n × factor, with no delay; `last`
    /// ends the input, as if silence followed. The result is valid until the next call.
    std::span<const float> Put(std::span<const float> input, bool last);

  private:
    int m_factor;
    std::vector<float> m_taps;  ///< padded with zeros to a whole number of dot-product lanes
    std::size_t m_halfLength = 0;
    /// Input not yet past every output that needs it; starts with the silence before time 0.
    std::vector<float> m_pending;
    std::size_t m_nextCentre = 0;  ///< in `m_pending`, the input sample of the next output
    std::vector<float> m_output;
};

}  // namespace kelma::audio
