// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "baseband.h"

#include <cmath>
#include <numbers>

namespace kelma::audio {

namespace {

/// Where the band stops: the carrier 70 Hz away and everything beyond is down by the
/// Blackman window's 74 dB.
constexpr double StopHz = 60;

}  // namespace

BasebandMixer::BasebandMixer(int inputRate)
    : m_inputRate(inputRate), m_decimation(inputRate / OutputRate) {
    // Blackman-windowed sinc: its transition is about 5.5 sample rates over the length.
    const double transition = (StopHz - PassHz) / inputRate;
    int length = static_cast<int>(std::ceil(5.5 / transition)) | 1;
    const double cutoff = 0.5 * (PassHz + StopHz) / inputRate;
    m_taps.resize(static_cast<std::size_t>(length));
    double sum = 0;
    const int middle = length / 2;
    for (int index = 0; index < length; ++index) {
        const double x = index - middle;
        const double sinc =
            x == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        const double share = static_cast<double>(index) / (length - 1);
        const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * share) +
                              0.08 * std::cos(4 * std::numbers::pi * share);
        m_taps[index] = static_cast<float>(sinc * window);
        sum += m_taps[index];
    }
    // Unit gain at 0 Hz: a tone of amplitude a becomes a phasor of length a / 2.
    for (float& tap : m_taps) {
        tap = static_cast<float>(tap / sum);
    }
    m_history.assign(2 * m_taps.size(), {});
}

bool BasebandMixer::Put(float sample, double toneHz, std::complex<float>& output) {
    m_phase += 2 * std::numbers::pi * toneHz / m_inputRate;
    if (m_phase > 2 * std::numbers::pi) {
        m_phase -= 2 * std::numbers::pi;
    }
    const std::complex<float> mixed(static_cast<float>(sample * std::cos(m_phase)),
                                    static_cast<float>(-sample * std::sin(m_phase)));
    const std::size_t length = m_taps.size();
    m_history[m_head] = mixed;
    m_history[m_head + length] = mixed;
    m_head = m_head + 1 == length ? 0 : m_head + 1;
    if (++m_phaseCount < m_decimation) {
        return false;
    }
    m_phaseCount = 0;
    // m_history[m_head .. m_head + length) holds the oldest to the newest sample.
    const std::complex<float>* window = m_history.data() + m_head;
    float real = 0;
    float imaginary = 0;
    for (std::size_t index = 0; index < length; ++index) {
        const float tap = m_taps[length - 1 - index];
        real += tap * window[index].real();
        imaginary += tap * window[index].imag();
    }
    output = {real, imaginary};
    return true;
}

double BasebandMixer::NoiseGainOfSum(int count) const {
    return NoiseGainsOfSums(count)[static_cast<std::size_t>(count)];
}

std::vector<double> BasebandMixer::NoiseGainsOfSums(int longest) const {
    // A sum of outputs is one filter of the input: the taps shifted by the decimation and
    // added up. Mixing leaves white noise white, so its gain is the sum of squares of that,
    // which the taps' correlation at whole decimations gives for every count at once.
    std::vector<double> correlation;
    for (std::size_t lag = 0; lag < m_taps.size(); lag += static_cast<std::size_t>(m_decimation)) {
        double sum = 0;
        for (std::size_t index = lag; index < m_taps.size(); ++index) {
            sum += static_cast<double>(m_taps[index]) * m_taps[index - lag];
        }
        correlation.push_back(sum);
    }
    std::vector<double> gains(static_cast<std::size_t>(longest) + 1, 0.0);
    for (int count = 1; count <= longest; ++count) {
        double gain = count * correlation[0];
        for (int lag = 1; lag < count && lag < static_cast<int>(correlation.size()); ++lag) {
            gain += 2.0 * (count - lag) * correlation[static_cast<std::size_t>(lag)];
        }
        gains[static_cast<std::size_t>(count)] = gain;
    }
    return gains;
}

}  // namespace kelma::audio
