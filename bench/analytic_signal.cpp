// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "analytic_signal.h"

#include "audio/spectrum.h"

#include <algorithm>

namespace kelma::bench {

namespace {

// KISS FFT's complex is two floats in a row, as std::complex<float> is.
static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>));

bool HasOnlySmallFactors(std::size_t count) {
    for (const std::size_t factor : {2U, 3U, 5U}) {
        while (count % factor == 0) {
            count /= factor;
        }
    }
    return count == 1;
}

}  // namespace

std::size_t FastFftLength(std::size_t count) {
    std::size_t length = std::max<std::size_t>(count, 1);
    while (!HasOnlySmallFactors(length)) {
        ++length;
    }
    return length;
}

void Fft(std::vector<std::complex<float>>& data, bool inverse) {
    audio::ComplexFft transform(static_cast<int>(data.size()), inverse
                                                                   ? audio::FftDirection::Inverse
                                                                   : audio::FftDirection::Forward);
    const std::span<const kiss_fft_cpx> bins =
        transform.Transform({reinterpret_cast<const kiss_fft_cpx*>(data.data()), data.size()});
    std::copy(bins.begin(), bins.end(), reinterpret_cast<kiss_fft_cpx*>(data.data()));
}

std::vector<std::complex<float>> AnalyticSignal(std::span<const float> real) {
    // Padded with silence to a fast length; the recordings begin and end in silence, so the
    // transform's wrap-around joins silence to silence.
    std::vector<std::complex<float>> spectrum(FastFftLength(real.size() + 2));
    std::copy(real.begin(), real.end(), spectrum.begin());
    Fft(spectrum, false);
    // Negative frequencies removed, positive ones doubled, DC and Nyquist kept once.
    const std::size_t length = spectrum.size();
    const float scale = 1.0F / static_cast<float>(length);
    spectrum[0] *= scale;
    for (std::size_t bin = 1; bin < length; ++bin) {
        if (2 * bin < length) {
            spectrum[bin] *= 2 * scale;
        } else if (2 * bin == length) {
            spectrum[bin] *= scale;
        } else {
            spectrum[bin] = 0;
        }
    }
    Fft(spectrum, true);
    spectrum.resize(real.size());
    return spectrum;
}

}  // namespace kelma::bench
