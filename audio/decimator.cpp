// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decimator.h"

#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace kelma::audio {

namespace {

/// Eight sums side by side: the compiler keeps them in vector registers, where one running sum
/// would wait on itself at every tap.
constexpr std::size_t Lanes = 8;

/// The modified Bessel function of order 0, by its power series, for the Kaiser window.
double BesselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

float Dot(const float* samples, const float* taps, std::size_t count) {
    std::array<float, Lanes> sums{};
    for (std::size_t index = 0; index < count; index += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            sums[lane] += samples[index + lane] * taps[index + lane];
        }
    }
    return std::accumulate(sums.begin(), sums.end(), 0.0f);
}

}  // namespace

Decimator::Decimator(int factor) : m_factor(factor) {
    // A windowed sinc with its cut at the output's Nyquist frequency, half way through the
    // transition; length and window shape from Kaiser's formulas (Oppenheim and Schafer,
    // Discrete-Time Signal Processing, 3rd ed., eqs. 7.62-7.63), which give the ripple in
    // the pass band as small as the rejection beyond it.
    const double transition = (StopShare - PassShare) / factor;  // cycles per input sample
    const double length = (RejectionDb - 7.95) / (14.36 * transition);
    m_halfLength = static_cast<std::size_t>(std::ceil(length / 2));
    const double beta = 0.1102 * (RejectionDb - 8.7);
    const double cut = 0.5 / factor;
    const std::size_t count = 2 * m_halfLength + 1;
    std::vector<double> taps(count);
    for (std::size_t index = 0; index < count; ++index) {
        const double offset = static_cast<double>(index) - static_cast<double>(m_halfLength);
        const double x = 2 * cut * offset;
        const double sinc =
            offset == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double position = offset / static_cast<double>(m_halfLength);
        const double window = BesselI0(beta * std::sqrt(1 - position * position)) / BesselI0(beta);
        taps[index] = 2 * cut * sinc * window;
    }
    // Exactly unit gain at 0 Hz, so levels read the same at every input rate.
    const double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
    m_taps.assign((count + Lanes - 1) / Lanes * Lanes, 0.0f);
    for (std::size_t index = 0; index < count; ++index) {
        m_taps[index] = static_cast<float>(taps[index] / sum);
    }
    m_pending.assign(m_halfLength, 0.0f);
    m_nextCentre = m_halfLength;
}

std::span<const float> Decimator::Put(std::span<const float> input, bool last) {
    m_output.clear();
    m_pending.insert(m_pending.end(), input.begin(), input.end());
    const std::size_t end = m_pending.size();
    if (last) {
        m_pending.resize(end + m_taps.size(), 0.0f);
    }
    const auto factor = static_cast<std::size_t>(m_factor);
    // The filter is symmetric: reversed, its taps are the same.
    while (m_nextCentre - m_halfLength + m_taps.size() <= m_pending.size() &&
           (!last || m_nextCentre < end)) {
        m_output.push_back(
            Dot(m_pending.data() + (m_nextCentre - m_halfLength), m_taps.data(), m_taps.size()));
        m_nextCentre += factor;
    }
    const std::size_t unneeded = std::min(m_nextCentre - m_halfLength, m_pending.size());
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(unneeded));
    m_nextCentre -= unneeded;
    return m_output;
}

}  // namespace kelma::audio
