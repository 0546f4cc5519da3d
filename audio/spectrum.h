// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <kiss_fft.h>
#include <kiss_fftr.h>
#include <memory>
#include <span>
#include <vector>

namespace kelma::audio {

/// The periodic Hann window of `size` points, 0.5 − 0.5 cos(2πn / size): its sidelobes fall
/// off fast, so a strong tone does not hide a weak one a few bins away (F. J. Harris, "On the
/// use of windows for harmonic analysis with the discrete Fourier transform", Proc. IEEE 66,
/// 1978).
std::vector<float> HannWindow(int size);

/// The power of one bin, added up in double: the bins of a loud tone and of the noise beside
/// it lie many decades apart.
inline double BinPower(const kiss_fft_cpx& bin) {
    return static_cast<double>(bin.r) * bin.r + static_cast<double>(bin.i) * bin.i;
}

namespace detail {

/// Lets a KISS FFT configuration go: each is one block from KISS_FFT_MALLOC, real or complex.
struct FreeFftConfig {
    void operator()(void* config) const { kiss_fft_free(config); }
};

}  // namespace detail

/// The spectrum of real frames of one size under a Hann window: bins 0 to size / 2.
class HannSpectrum {
  public:
    explicit HannSpectrum(int size);

    int Size() const { return static_cast<int>(m_window.size()); }
    /// The sum of the window's squares: what white noise of unit power per sample gives a bin.
    double WindowPower() const { return m_windowPower; }
    /// Tapers `frame`, oldest sample first and `Size()` long, and transforms it; the bins are
    /// valid until the next call.
    std::span<const kiss_fft_cpx> Transform(std::span<const float> frame);

  private:
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, detail::FreeFftConfig> m_config;
    std::vector<float> m_window;
    std::vector<float> m_tapered;
    std::vector<kiss_fft_cpx> m_bins;
    double m_windowPower = 0;
};

enum class FftDirection { Forward, Inverse };

/// The transform of complex frames of one size, unscaled either way.
class ComplexFft {
  public:
    explicit ComplexFft(int size, FftDirection direction = FftDirection::Forward);

    /// The bins of `frame`, `size` long, valid until the next call; bin k for k above
    /// size / 2 lies at the negative frequency k − size.
    std::span<const kiss_fft_cpx> Transform(std::span<const kiss_fft_cpx> frame);

  private:
    std::unique_ptr<std::remove_pointer_t<kiss_fft_cfg>, detail::FreeFftConfig> m_config;
    std::vector<kiss_fft_cpx> m_bins;
};

}  // namespace kelma::audio
