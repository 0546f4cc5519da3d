// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "spectrum.h"

#include <cmath>
#include <numbers>

namespace kelma::audio {

// Tapers and transforms frames of a fixed size with KISS FFT. Each class allocates its
// configuration and output bins once, in the constructor, and Transform overwrites the same bins
// on each call.
std::vector<float> HannWindow(int size) {
    std::vector<float> window(static_cast<std::size_t>(size));
    for (int index = 0; index < size; ++index) {
        // Dividing by size, not size - 1, lets the window repeat without a doubled zero: four
        // points are 0, 0.5, 1, 0.5.
        window[static_cast<std::size_t>(index)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * index / size));
    }
    return window;
}

HannSpectrum::HannSpectrum(int size)
    : m_config(kiss_fftr_alloc(size, 0, nullptr, nullptr)),
      m_window(HannWindow(size)),
      m_tapered(m_window.size()),
      m_bins(static_cast<std::size_t>(size / 2 + 1)) {
    for (const float value : m_window) {
        m_windowPower += static_cast<double>(value) * value;
    }
}

std::span<const kiss_fft_cpx> HannSpectrum::Transform(std::span<const float> frame) {
    for (std::size_t index = 0; index < m_window.size(); ++index) {
        m_tapered[index] = frame[index] * m_window[index];
    }
    kiss_fftr(m_config.get(), m_tapered.data(), m_bins.data());
    return m_bins;
}

ComplexFft::ComplexFft(int size, FftDirection direction)
    : m_config(kiss_fft_alloc(size, direction == FftDirection::Inverse ? 1 : 0, nullptr, nullptr)),
      m_bins(static_cast<std::size_t>(size)) {}

std::span<const kiss_fft_cpx> ComplexFft::Transform(std::span<const kiss_fft_cpx> frame) {
    // Nothing is scaled here: a forward and then an inverse transform give the frame multiplied by
    // its size.
    kiss_fft(m_config.get(), frame.data(), m_bins.data());
    return m_bins;
}

}  // namespace kelma::audio
