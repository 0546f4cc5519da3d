// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "residual_tone.h"

#include <algorithm>
#include <cmath>
#include <kiss_fft.h>
#include <memory>
#include <numbers>

namespace kelma::audio {

namespace {

constexpr double BlockSeconds = 1.0;
constexpr double HopSeconds = 0.25;
constexpr int FftSize = 1024;
constexpr double SearchHz = 24;
/// A peak this far above the band's middle power is the tone; weaker ones are not trusted.
constexpr double TrustRatio = 8;
/// Estimates are smoothed over this many hops either side.
constexpr int SmoothHops = 2;

struct FftDeleter {
    void operator()(kiss_fft_cfg config) const { kiss_fft_free(config); }
};

}  // namespace

std::vector<std::complex<float>> CorrectResidualTone(std::span<const std::complex<float>> baseband,
                                                     int sampleRate) {
    const std::size_t count = baseband.size();
    const int block = static_cast<int>(BlockSeconds * sampleRate);
    const int hop = static_cast<int>(HopSeconds * sampleRate);
    const double binHz = static_cast<double>(sampleRate) / FftSize;
    const int searchBins = static_cast<int>(SearchHz / binHz);
    std::unique_ptr<std::remove_pointer_t<kiss_fft_cfg>, FftDeleter> fft(
        kiss_fft_alloc(FftSize, 0, nullptr, nullptr));
    std::vector<kiss_fft_cpx> input(FftSize);
    std::vector<kiss_fft_cpx> output(FftSize);
    std::vector<double> power(2 * static_cast<std::size_t>(searchBins) + 1);
    std::vector<double> scratch;

    // The offset at the centre of each hop, where the tone stands out.
    const std::size_t hops = count / static_cast<std::size_t>(hop) + 1;
    std::vector<double> offset(hops, 0.0);
    std::vector<bool> trusted(hops, false);
    for (std::size_t index = 0; index < hops; ++index) {
        const long centre = static_cast<long>(index) * hop;
        std::fill(input.begin(), input.end(), kiss_fft_cpx{0, 0});
        for (int k = 0; k < block; ++k) {
            const long at = centre - block / 2 + k;
            if (at < 0 || at >= static_cast<long>(count)) {
                continue;
            }
            const float taper =
                static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / block));
            input[static_cast<std::size_t>(k)] = {
                baseband[static_cast<std::size_t>(at)].real() * taper,
                baseband[static_cast<std::size_t>(at)].imag() * taper};
        }
        kiss_fft(fft.get(), input.data(), output.data());
        int best = 0;
        for (int bin = -searchBins; bin <= searchBins; ++bin) {
            const kiss_fft_cpx value = output[static_cast<std::size_t>((bin + FftSize) % FftSize)];
            const double p =
                static_cast<double>(value.r) * value.r + static_cast<double>(value.i) * value.i;
            power[static_cast<std::size_t>(bin + searchBins)] = p;
            if (p > power[static_cast<std::size_t>(best + searchBins)]) {
                best = bin;
            }
        }
        scratch = power;
        auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
        std::nth_element(scratch.begin(), middle, scratch.end());
        const double peak = power[static_cast<std::size_t>(best + searchBins)];
        if (peak < TrustRatio * *middle || std::abs(best) == searchBins) {
            continue;
        }
        const double left = power[static_cast<std::size_t>(best - 1 + searchBins)];
        const double right = power[static_cast<std::size_t>(best + 1 + searchBins)];
        const double curvature = left - 2 * peak + right;
        const double shift =
            curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
        offset[index] = (best + shift) * binHz;
        trusted[index] = true;
    }

    // Median of the trusted estimates nearby; untrusted hops take the nearest trusted value.
    std::vector<double> smooth(hops, 0.0);
    std::vector<bool> known(hops, false);
    for (std::size_t index = 0; index < hops; ++index) {
        scratch.clear();
        for (long near = static_cast<long>(index) - SmoothHops;
             near <= static_cast<long>(index) + SmoothHops; ++near) {
            if (near >= 0 && near < static_cast<long>(hops) &&
                trusted[static_cast<std::size_t>(near)]) {
                scratch.push_back(offset[static_cast<std::size_t>(near)]);
            }
        }
        if (!scratch.empty()) {
            auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
            std::nth_element(scratch.begin(), middle, scratch.end());
            smooth[index] = *middle;
            known[index] = true;
        }
    }
    // Through a fade the tone drifts on: take it on a straight line between the hops either
    // side where it was heard.
    long before = -1;
    for (std::size_t index = 0; index <= hops; ++index) {
        if (index < hops && !known[index]) {
            continue;
        }
        const long after = index < hops ? static_cast<long>(index) : -1;
        for (long gap = before + 1; gap < static_cast<long>(index); ++gap) {
            const double from = before >= 0
                                    ? smooth[static_cast<std::size_t>(before)]
                                    : (after >= 0 ? smooth[static_cast<std::size_t>(after)] : 0.0);
            const double to = after >= 0 ? smooth[static_cast<std::size_t>(after)] : from;
            const double share = before >= 0 && after >= 0 ? static_cast<double>(gap - before) /
                                                                 static_cast<double>(after - before)
                                                           : 0.0;
            smooth[static_cast<std::size_t>(gap)] = from + share * (to - from);
        }
        before = after;
    }

    std::vector<std::complex<float>> corrected(count);
    double phase = 0;
    for (std::size_t at = 0; at < count; ++at) {
        const double position = static_cast<double>(at) / hop;
        const std::size_t below = std::min(hops - 1, static_cast<std::size_t>(position));
        const std::size_t above = std::min(hops - 1, below + 1);
        const double share = position - static_cast<double>(below);
        const double hz = smooth[below] + share * (smooth[above] - smooth[below]);
        phase += 2 * std::numbers::pi * hz / sampleRate;
        corrected[at] = baseband[at] * std::polar(1.0f, static_cast<float>(-phase));
    }
    return corrected;
}

}  // namespace kelma::audio
