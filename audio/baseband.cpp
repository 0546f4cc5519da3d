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

/// The first stage's decimation; its band may reach up to the first image of the output
/// band at the rate it gives.
constexpr int WideDecimation = 4;
/// The rotation is put back on the unit circle this often, against rounding.
constexpr int RenormaliseSamples = 1024;

/// A Blackman-windowed sinc from `passHz` to `stopHz` at `rate`, of unit gain at 0 Hz: its
/// transition is about 5.5 sample rates over the length.
std::vector<float> LowPass(double passHz, double stopHz, double rate) {
    const double transition = (stopHz - passHz) / rate;
    const int length = static_cast<int>(std::ceil(5.5 / transition)) | 1;
    const double cutoff = 0.5 * (passHz + stopHz) / rate;
    std::vector<double> taps(static_cast<std::size_t>(length));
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
        taps[static_cast<std::size_t>(index)] = sinc * window;
        sum += sinc * window;
    }
    std::vector<float> normalised(taps.size());
    for (std::size_t index = 0; index < taps.size(); ++index) {
        normalised[index] = static_cast<float>(taps[index] / sum);
    }
    return normalised;
}

}  // namespace

BasebandMixer::Stage::Stage(std::vector<float> stageTaps, int stageDecimation)
    : taps(std::move(stageTaps)), decimation(stageDecimation), history(2 * taps.size()) {}

bool BasebandMixer::Stage::Put(std::complex<float> sample, std::complex<float>& output) {
    const std::size_t length = taps.size();
    history[head] = sample;
    history[head + length] = sample;
    head = head + 1 == length ? 0 : head + 1;
    if (++phaseCount < decimation) {
        return false;
    }
    phaseCount = 0;
    // history[head .. head + length) holds the oldest to the newest sample; the taps are
    // symmetric, so their order does not matter.
    const std::complex<float>* window = history.data() + head;
    float real = 0;
    float imaginary = 0;
    for (std::size_t index = 0; index < length; ++index) {
        real += taps[index] * window[index].real();
        imaginary += taps[index] * window[index].imag();
    }
    output = {real, imaginary};
    return true;
}

BasebandMixer::BasebandMixer(int inputRate)
    : m_inputRate(inputRate),
      m_decimation(inputRate / OutputRate),
      m_wide(LowPass(StopHz, static_cast<double>(inputRate) / WideDecimation - StopHz, inputRate),
             WideDecimation),
      m_narrow(LowPass(PassHz, StopHz, static_cast<double>(inputRate) / WideDecimation),
               m_decimation / WideDecimation) {
    // Unit gain at 0 Hz: a tone of amplitude a becomes a phasor of length a / 2.
    const std::size_t wide = m_wide.taps.size();
    const std::size_t narrow = m_narrow.taps.size();
    m_response.assign(wide + WideDecimation * (narrow - 1), 0.0f);
    for (std::size_t k = 0; k < narrow; ++k) {
        for (std::size_t j = 0; j < wide; ++j) {
            m_response[WideDecimation * k + j] += m_narrow.taps[k] * m_wide.taps[j];
        }
    }
}

bool BasebandMixer::Put(float sample, double toneHz, std::complex<float>& output) {
    if (toneHz != m_turnHz) {
        m_turnHz = toneHz;
        m_turn = std::polar(1.0, -2 * std::numbers::pi * toneHz / m_inputRate);
    }
    m_rotation *= m_turn;
    if (++m_sinceRenormalised == RenormaliseSamples) {
        m_sinceRenormalised = 0;
        m_rotation /= std::abs(m_rotation);
    }
    const std::complex<float> mixed(static_cast<float>(sample * m_rotation.real()),
                                    static_cast<float>(sample * m_rotation.imag()));
    std::complex<float> reduced;
    return m_wide.Put(mixed, reduced) && m_narrow.Put(reduced, output);
}

double BasebandMixer::NoiseGainOfSum(int count) const {
    return NoiseGainsOfSums(count)[static_cast<std::size_t>(count)];
}

std::vector<double> BasebandMixer::NoiseGainsOfSums(int longest) const {
    // A sum of outputs is one filter of the input: the taps shifted by the decimation and
    // added up. Mixing leaves white noise white, so its gain is the sum of squares of that,
    // which the taps' correlation at whole decimations gives for every count at once.
    std::vector<double> correlation;
    for (std::size_t lag = 0; lag < m_response.size();
         lag += static_cast<std::size_t>(m_decimation)) {
        double sum = 0;
        for (std::size_t index = lag; index < m_response.size(); ++index) {
            sum += static_cast<double>(m_response[index]) * m_response[index - lag];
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
