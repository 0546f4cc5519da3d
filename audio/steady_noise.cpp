// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "steady_noise.h"

#include <algorithm>

namespace kelma::audio {

namespace {

constexpr double BlockSeconds = 0.1;
/// Each block's noise is taken from this many seconds either side...
constexpr double SpanSeconds = 1.5;
/// ...as its lower quartile: the gaps between the marks, where the noise is alone...
constexpr double Quantile = 0.25;
/// ...but never far below the noise of the whole stretch: in digital silence, before and
/// between the lines of a recording made without noise, there is next to none.
constexpr float LeastShareOfTypical = 0.25f;

float QuantileOf(std::vector<float>& values, double share) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

}  // namespace

std::vector<float> SteadyNoise(std::span<const float> noise, int sampleRate) {
    const std::size_t count = noise.size();
    const std::size_t block =
        std::max<std::size_t>(1, static_cast<std::size_t>(BlockSeconds * sampleRate));
    const std::size_t blocks = (count + block - 1) / block;
    std::vector<float> blockNoise(blocks);
    std::vector<float> scratch;
    for (std::size_t index = 0; index < blocks; ++index) {
        scratch.assign(
            noise.begin() + static_cast<std::ptrdiff_t>(index * block),
            noise.begin() + static_cast<std::ptrdiff_t>(std::min(count, (index + 1) * block)));
        blockNoise[index] = QuantileOf(scratch, 0.5);
    }
    scratch = blockNoise;
    const float least = blocks == 0 ? 0 : LeastShareOfTypical * QuantileOf(scratch, 0.5);
    const std::size_t reach = static_cast<std::size_t>(SpanSeconds / BlockSeconds);
    std::vector<float> steady(count);
    for (std::size_t index = 0; index < blocks; ++index) {
        const std::size_t low = index > reach ? index - reach : 0;
        const std::size_t high = std::min(blocks, index + reach + 1);
        scratch.assign(blockNoise.begin() + static_cast<std::ptrdiff_t>(low),
                       blockNoise.begin() + static_cast<std::ptrdiff_t>(high));
        const float value = std::max(least, QuantileOf(scratch, Quantile));
        std::fill(
            steady.begin() + static_cast<std::ptrdiff_t>(index * block),
            steady.begin() + static_cast<std::ptrdiff_t>(std::min(count, (index + 1) * block)),
            value);
    }
    return steady;
}

}  // namespace kelma::audio
