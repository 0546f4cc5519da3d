// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "residual_tone.h"

#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kelma::audio {

namespace {

// Estimates the frequency offset left in a baseband signal four times a second and turns the
// signal back by it. MeasureOffsets transforms a tapered block around each hop and asks PeakSearch
// for an offset, Smooth takes running medians, and Bridged fills the hops still without one.
// Smoothing comes first so that the bridges run between medians, not single estimates. Measuring
// and correcting must use the same hop, as an offset's index stands for its time.
constexpr double BlockSeconds = 1.0;
constexpr double HopSeconds = 0.25;
constexpr int FftSize = 1024;
constexpr double SearchHz = 24;
/// A peak this far above the band's middle power is the tone; weaker ones are not trusted.
constexpr double TrustRatio = 8;
/// Estimates are smoothed over this many hops either side.
constexpr int SmoothHops = 2;

/// The tone's offset at the centre of each hop, where it was heard.
struct HopOffsets {
    std::vector<double> hz;
    std::vector<bool> known;
};

double Median(std::vector<double>& values) {
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// Looks for the tone within the search span either side of 0 Hz of one block's bins.
class PeakSearch {
  public:
    explicit PeakSearch(int sampleRate)
        : m_binHz(static_cast<double>(sampleRate) / FftSize),
          m_searchBins(static_cast<int>(SearchHz / m_binHz)),
          m_power(2 * static_cast<std::size_t>(m_searchBins) + 1) {}

    /// The tone's offset, when one stands out clearly inside the span.
    std::optional<double> Offset(std::span<const kiss_fft_cpx> bins) {
        int best = 0;
        for (int bin = -m_searchBins; bin <= m_searchBins; ++bin) {
            // Negative bins lie at the upper end of the transform: bin -3 is read from index 1021.
            const double p = BinPower(bins[static_cast<std::size_t>((bin + FftSize) % FftSize)]);
            Power(bin) = p;
            if (p > Power(best)) {
                best = bin;
            }
        }
        // Median reorders what it is given, and Power still has to find each bin in its place.
        m_scratch = m_power;
        const double peak = Power(best);
        // A peak in the outermost bin lacks a neighbour for the fit below, and may be only the
        // flank of something outside the span.
        if (peak < TrustRatio * Median(m_scratch) || std::abs(best) == m_searchBins) {
            return std::nullopt;
        }
        const double left = Power(best - 1);
        const double right = Power(best + 1);
        const double curvature = left - 2 * peak + right;
        // The top of the parabola through the three powers: 4, 10 and 6 give a curvature of -10
        // and a shift of 0.1 bin to the right. Where they form no hump, the bin's centre is used.
        const double shift =
            curvature < 0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
        return (best + shift) * m_binHz;
    }

  private:
    double& Power(int bin) { return m_power[static_cast<std::size_t>(bin + m_searchBins)]; }

    // The constructor computes m_searchBins from m_binHz and the size of m_power from
    // m_searchBins, so these three must stay declared in this order.
    double m_binHz;
    int m_searchBins;
    std::vector<double> m_power;
    std::vector<double> m_scratch;
};

HopOffsets MeasureOffsets(std::span<const std::complex<float>> baseband, int sampleRate, int hop) {
    const std::size_t count = baseband.size();
    const int block = static_cast<int>(BlockSeconds * sampleRate);
    const std::vector<float> taper = HannWindow(block);
    ComplexFft fft(FftSize);
    PeakSearch search(sampleRate);
    std::vector<kiss_fft_cpx> input(FftSize);

    // One more than the whole hops that fit, so that each sample has a hop at or before it: 1000
    // samples with a hop of 125 give 9, centred on 0 to 1000.
    const std::size_t hops = count / static_cast<std::size_t>(hop) + 1;
    HopOffsets offsets{std::vector<double>(hops, 0.0), std::vector<bool>(hops, false)};
    for (std::size_t index = 0; index < hops; ++index) {
        const long centre = static_cast<long>(index) * hop;
        // Clears the last block, so that places beyond either end of the signal and the points
        // after the block stay zero. The block must fit into FftSize.
        std::fill(input.begin(), input.end(), kiss_fft_cpx{0, 0});
        for (int k = 0; k < block; ++k) {
            const long at = centre - block / 2 + k;
            if (at < 0 || at >= static_cast<long>(count)) {
                continue;
            }
            const float weight = taper[static_cast<std::size_t>(k)];
            // The block is placed from index 0 wherever it lies in the signal; that turns the
            // phase of the bins but leaves their power as it is.
            input[static_cast<std::size_t>(k)] = {
                baseband[static_cast<std::size_t>(at)].real() * weight,
                baseband[static_cast<std::size_t>(at)].imag() * weight};
        }
        if (const std::optional<double> offset = search.Offset(fft.Transform(input))) {
            offsets.hz[index] = *offset;
            offsets.known[index] = true;
        }
    }
    return offsets;
}

/// The median of the known offsets nearby, where there are any.
HopOffsets Smooth(const HopOffsets& measured) {
    const std::size_t hops = measured.hz.size();
    HopOffsets smooth{std::vector<double>(hops, 0.0), std::vector<bool>(hops, false)};
    std::vector<double> near;
    for (std::size_t index = 0; index < hops; ++index) {
        near.clear();
        for (long other = static_cast<long>(index) - SmoothHops;
             other <= static_cast<long>(index) + SmoothHops; ++other) {
            if (other >= 0 && other < static_cast<long>(hops) &&
                measured.known[static_cast<std::size_t>(other)]) {
                near.push_back(measured.hz[static_cast<std::size_t>(other)]);
            }
        }
        if (!near.empty()) {
            smooth.hz[index] = Median(near);
            smooth.known[index] = true;
        }
    }
    return smooth;
}

/// Through a fade the tone drifts on: it is taken on a straight line between the hops either
/// side where it was heard, and before the first and after the last, as there.
std::vector<double> Bridged(HopOffsets offsets) {
    std::vector<double>& hz = offsets.hz;
    const std::size_t hops = hz.size();
    long before = -1;
    // One round past the last hop closes a gap that runs to the end.
    for (std::size_t index = 0; index <= hops; ++index) {
        if (index < hops && !offsets.known[index]) {
            continue;
        }
        const long after = index < hops ? static_cast<long>(index) : -1;
        for (long gap = before + 1; gap < static_cast<long>(index); ++gap) {
            const double from = before >= 0
                                    ? hz[static_cast<std::size_t>(before)]
                                    : (after >= 0 ? hz[static_cast<std::size_t>(after)] : 0.0);
            const double to = after >= 0 ? hz[static_cast<std::size_t>(after)] : from;
            // With 2 Hz at hop 1 and 8 Hz at hop 4, hops 2 and 3 get shares of 1/3 and 2/3, so 4
            // and 6 Hz. With one side known its value is held; with none, the offset is 0.
            const double share = before >= 0 && after >= 0 ? static_cast<double>(gap - before) /
                                                                 static_cast<double>(after - before)
                                                           : 0.0;
            hz[static_cast<std::size_t>(gap)] = from + share * (to - from);
        }
        before = after;
    }
    return std::move(hz);
}

}  // namespace

std::vector<std::complex<float>> CorrectResidualTone(std::span<const std::complex<float>> baseband,
                                                     int sampleRate) {
    const int hop = static_cast<int>(HopSeconds * sampleRate);
    const std::vector<double> offset = Bridged(Smooth(MeasureOffsets(baseband, sampleRate, hop)));
    const std::size_t hops = offset.size();
    std::vector<std::complex<float>> corrected(baseband.size());
    double phase = 0;
    for (std::size_t at = 0; at < baseband.size(); ++at) {
        const double position = static_cast<double>(at) / hop;
        // At a hop of 125, sample 150 lies at 1.2, a fifth of the way from hop 1 to hop 2.
        const std::size_t below = std::min(hops - 1, static_cast<std::size_t>(position));
        const std::size_t above = std::min(hops - 1, below + 1);
        const double share = position - static_cast<double>(below);
        const double hz = offset[below] + share * (offset[above] - offset[below]);
        // The phase is summed sample by sample, so a changing offset bends its course without a
        // jump.
        phase += 2 * std::numbers::pi * hz / sampleRate;
        corrected[at] = baseband[at] * std::polar(1.0f, static_cast<float>(-phase));
    }
    return corrected;
}

}  // namespace kelma::audio
