// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace kelma::bench {

/// The smallest length of at least `count` whose only prime factors are 2, 3 and 5, which
/// KISS FFT transforms fast.
std::size_t FastFftLength(std::size_t count);

/// A complex FFT of the whole of `data` in place (any length; see `FastFftLength`), not
/// scaled: a forward and an inverse transform multiply by the length.
void Fft(std::vector<std::complex<float>>& data, bool inverse);

/// The analytic signal of `real` (the real samples plus i times their Hilbert transform),
/// taken over the whole recording at once, so that a complex gain or a frequency shift
/// applied to it acts on the real tone as it would on the radio's own signal.
std::vector<std::complex<float>> AnalyticSignal(std::span<const float> real);

}  // namespace kelma::bench
