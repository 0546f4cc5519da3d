// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "dc_blocker.h"

#include <cmath>
#include <numbers>

namespace kelma::audio {

DcBlocker::DcBlocker(int sampleRate)
    : m_pole(std::exp(-2 * std::numbers::pi * CornerHz / sampleRate)) {}

void DcBlocker::Filter(std::span<float> samples) {
    // A difference takes the level away; the pole just below 1 gives back everything that
    // changes faster than the corner. A constant input decays to an exact 0.
    for (float& sample : samples) {
        const double input = sample;
        m_lastOutput = input - m_lastInput + m_pole * m_lastOutput;
        m_lastInput = input;
        sample = static_cast<float>(m_lastOutput);
    }
}

}  // namespace kelma::audio
