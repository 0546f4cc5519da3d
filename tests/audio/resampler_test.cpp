// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// What the decoder gets of a recording at another rate than its own 8 kHz: the band it keeps
// as it was, on time, and nothing of what lies above folded into it.

#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using kelma::audio::Resampler;

constexpr int WorkingRate = 8000;

std::vector<float> Tone(int rate, double hz, double seconds, double amplitude = 0.5) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t index = 0; index < samples.size(); ++index) {
        samples[index] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(index) / rate));
    }
    return samples;
}

/// The whole input through a resampler, in blocks of the sizes given in turn.
std::vector<float> Resample(int rate, const std::vector<float>& input,
                            const std::vector<std::size_t>& blocks = {16384}) {
    Resampler resampler(rate, WorkingRate);
    std::vector<float> output;
    std::size_t done = 0;
    for (std::size_t turn = 0; done < input.size(); ++turn) {
        const std::size_t count = std::min(blocks[turn % blocks.size()], input.size() - done);
        const auto out = resampler.Put(std::span<const float>(input.data() + done, count), false);
        output.insert(output.end(), out.begin(), out.end());
        done += count;
    }
    const auto rest = resampler.Put({}, true);
    output.insert(output.end(), rest.begin(), rest.end());
    return output;
}

/// The RMS level in dB (full-scale sine at 0 dB) of the output's middle, away from its ends.
double MiddleLevelDb(const std::vector<float>& samples) {
    double sum = 0;
    const std::size_t from = samples.size() / 4;
    const std::size_t to = samples.size() * 3 / 4;
    for (std::size_t index = from; index < to; ++index) {
        sum += static_cast<double>(samples[index]) * samples[index];
    }
    return 10 * std::log10(2 * sum / static_cast<double>(to - from) + 1e-30);
}

// Our own decimator serves the whole multiples of 8 kHz, libsamplerate the rest.
class EveryRate : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Rates, EveryRate, testing::Values(16000, 48000, 96000, 44100),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

TEST_P(EveryRate, BandTheDecoderKeepsPassesFlat) {
    const int rate = GetParam();
    for (const double hz : {300.0, 1000.0, 2000.0, 2500.0, 2800.0}) {
        const double level = MiddleLevelDb(Resample(rate, Tone(rate, hz, 1)));
        EXPECT_NEAR(level, 20 * std::log10(0.5), 0.05) << hz << " Hz";
    }
}

TEST_P(EveryRate, WhatWouldFoldIntoTheBandIsRejected) {
    const int rate = GetParam();
    // Each folds onto the kept band at 8 kHz: 5,200 onto 2,800, 9,000 onto 1,000, ...
    for (const double hz :
         {5200.0, 6000.0, 7000.0, 9000.0, 13500.0, 15000.0, 21000.0, 23000.0, 31000.0, 47000.0}) {
        if (hz >= rate / 2.0) {
            continue;
        }
        const double level = MiddleLevelDb(Resample(rate, Tone(rate, hz, 1, 1.0)));
        EXPECT_LT(level, -70) << hz << " Hz";
    }
}

// Line times are told from the resampled samples: output sample n is the input's at n / 8 kHz,
// and the last comes within a few milliseconds of the input's end.
TEST_P(EveryRate, OutputIsOnTimeAndOfTheRightLength) {
    const int rate = GetParam();
    const std::vector<float> input = Tone(rate, 1000, 1);
    const std::vector<float> output = Resample(rate, input);
    EXPECT_NEAR(static_cast<double>(output.size()), input.size() * 8000.0 / rate, 24);
    const std::vector<float> expected = Tone(WorkingRate, 1000, 1);
    for (std::size_t index = 2000; index < 6000; index += 97) {
        EXPECT_NEAR(output[index], expected[index], 0.01) << index;
    }
}

TEST_P(EveryRate, BlocksOfAnySizeGiveTheSameSamples) {
    const int rate = GetParam();
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0, 0.3f);
    std::vector<float> input(static_cast<std::size_t>(rate) / 2);
    for (float& sample : input) {
        sample = noise(random);
    }
    const std::vector<float> whole = Resample(rate, input, {input.size()});
    const std::vector<float> pieces = Resample(rate, input, {1, 7, 5, 1000, 3, 4096});
    ASSERT_EQ(pieces.size(), whole.size());
    for (std::size_t index = 0; index < whole.size(); ++index) {
        EXPECT_NEAR(pieces[index], whole[index], 1e-6) << index;
    }
}

}  // namespace
