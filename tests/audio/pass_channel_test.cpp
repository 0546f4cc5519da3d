// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "pass_channel.h"

#include "analytic_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

using kelma::bench::ApplyChannel;
using kelma::bench::ChannelOptions;

constexpr double Pi = std::numbers::pi;

struct SpreadCase {
    const char* name;
    double spreadHz;
};

void PrintTo(const SpreadCase& c, std::ostream* out) {
    *out << c.name;
}

class RayleighFading : public testing::TestWithParam<SpreadCase> {};

// The mean power sets the SNR the benchmark reports, the spectrum's width how fast the
// fades come: both are easily off by a square root or a factor of two.
TEST_P(RayleighFading, HasUnitMeanPowerAndTheDopplerSpreadAskedFor) {
    const double spread = GetParam().spreadHz;
    constexpr double Rate = 50;
    const auto count = static_cast<std::size_t>(Rate * 3000 / spread);
    const std::vector<std::complex<float>> gain =
        kelma::bench::RayleighGain(count, Rate, spread, 3);
    double power = 0;
    for (const std::complex<float> g : gain) {
        power += std::norm(g);
    }
    power /= static_cast<double>(count);
    EXPECT_NEAR(power, 1, 0.08);

    // A Gaussian spectrum of standard deviation s has the correlation exp(-2 pi^2 s^2 t^2):
    // measured where it should be one half.
    const double sigma = spread / 2;
    const double halfLag = std::sqrt(std::log(2.0) / (2 * Pi * Pi * sigma * sigma));
    const auto lag = static_cast<std::size_t>(std::lround(halfLag * Rate));
    std::complex<double> correlation = 0;
    for (std::size_t index = 0; index + lag < count; ++index) {
        correlation +=
            std::complex<double>(gain[index + lag]) * std::conj(std::complex<double>(gain[index]));
    }
    const double rho = std::abs(correlation) / (power * static_cast<double>(count - lag));
    const double seconds = static_cast<double>(lag) / Rate;
    const double measuredSigma = std::sqrt(-std::log(rho) / (2 * Pi * Pi * seconds * seconds));
    EXPECT_NEAR(2 * measuredSigma / spread, 1, 0.1) << "correlation " << rho;
}

INSTANTIATE_TEST_SUITE_P(Spreads, RayleighFading,
                         testing::Values(SpreadCase{"Slow", 0.1}, SpreadCase{"Typical", 0.5},
                                         SpreadCase{"Fast", 1.0}),
                         [](const auto& info) { return info.param.name; });

/// The power of `samples` from `from` to `to` Hz, both sides of the spectrum, read from a
/// periodogram of a whole number of seconds.
double BandPower(const std::vector<float>& samples, std::size_t first, int sampleRate,
                 double fromHz, double toHz) {
    std::vector<std::complex<float>> spectrum(
        samples.begin() + static_cast<std::ptrdiff_t>(first),
        samples.begin() +
            static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(sampleRate)));
    kelma::bench::Fft(spectrum, false);
    double power = 0;
    for (auto bin = static_cast<std::size_t>(fromHz); bin < static_cast<std::size_t>(toHz); ++bin) {
        power += 2 * std::norm(spectrum[bin]);
    }
    const double length = spectrum.size();
    return power / (length * length);
}

struct NoiseCase {
    const char* name;
    int sampleRate;
    double amplitude;
    double snrDb;
};

void PrintTo(const NoiseCase& c, std::ostream* out) {
    *out << c.name;
}

class WhiteNoise : public testing::TestWithParam<NoiseCase> {};

// One second of silence, two of tone, five of silence: the tone's power is read from the
// keyed second in a narrow band, the noise's from the silent seconds in 2,500 Hz.
TEST_P(WhiteNoise, MeasuresTheSnrAskedForOnTheOutput) {
    const NoiseCase& c = GetParam();
    const int rate = c.sampleRate;
    std::vector<float> clean(static_cast<std::size_t>(8 * rate), 0.0F);
    for (int index = rate; index < 3 * rate; ++index) {
        clean[static_cast<std::size_t>(index)] =
            static_cast<float>(c.amplitude * std::sin(2 * Pi * 1000 * index / rate));
    }
    ChannelOptions channel;
    channel.snrDb = c.snrDb;
    channel.seed = 9;
    const std::vector<float> heard =
        ApplyChannel(clean, rate, channel, kelma::bench::KeyDownPower(clean, rate));

    const double tone = BandPower(heard, static_cast<std::size_t>(rate) * 3 / 2, rate, 980, 1020);
    double noise = 0;
    for (int second = 3; second < 8; ++second) {
        noise += BandPower(heard, static_cast<std::size_t>(second * rate), rate, 500, 3000) / 5;
    }
    EXPECT_NEAR(10 * std::log10(tone / noise), c.snrDb, 0.2);
}

INSTANTIATE_TEST_SUITE_P(RatesAndLevels, WhiteNoise,
                         testing::Values(NoiseCase{"Phone", 8000, 0.3, 10},
                                         NoiseCase{"StudioQuiet", 48000, 0.02, 10},
                                         NoiseCase{"Loud", 8000, 0.9, 14}),
                         [](const auto& info) { return info.param.name; });

/// The tone's frequency around each time, from the upward zero crossings in 0.2 s.
double FrequencyAt(const std::vector<float>& samples, int rate, double time) {
    const auto first = static_cast<std::size_t>((time - 0.1) * rate);
    const auto last = static_cast<std::size_t>((time + 0.1) * rate);
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (std::size_t index = first; index < last; ++index) {
        if (samples[index] < 0 && samples[index + 1] >= 0) {
            const double at =
                static_cast<double>(index) + samples[index] / (samples[index] - samples[index + 1]);
            firstCrossing = firstCrossing < 0 ? at : firstCrossing;
            lastCrossing = at;
            ++crossings;
        }
    }
    return (crossings - 1) * rate / (lastCrossing - firstCrossing);
}

struct DopplerCase {
    const char* name;
    ChannelOptions channel;
    double steepestHzPerSecond;
    double startOffsetHz;  ///< at 1 s
};

ChannelOptions SCurve(double peak, double swing) {
    ChannelOptions channel;
    channel.sCurvePeakHzPerSecond = peak;
    channel.sCurveSwingHz = swing;
    return channel;
}

ChannelOptions Drift(double rate, double span) {
    ChannelOptions channel;
    channel.driftHzPerSecond = rate;
    channel.driftSpanHz = span;
    return channel;
}

void PrintTo(const DopplerCase& c, std::ostream* out) {
    *out << c.name;
}

class Doppler : public testing::TestWithParam<DopplerCase> {};

// A steady 1 kHz tone for 40 s; its frequency measured every 0.1 s from its zero crossings.
TEST_P(Doppler, MovesTheToneAtTheRateAndAcrossTheSwingAskedFor) {
    constexpr int Rate = 8000;
    std::vector<float> clean(40 * Rate);
    for (std::size_t index = 0; index < clean.size(); ++index) {
        clean[index] =
            static_cast<float>(0.5 * std::sin(2 * Pi * 1000 * static_cast<double>(index) / Rate));
    }
    const std::vector<float> heard = ApplyChannel(clean, Rate, GetParam().channel, 0.125);
    double steepest = 0;
    for (double time = 1; time < 39; time += 0.1) {
        const double slope =
            (FrequencyAt(heard, Rate, time + 0.25) - FrequencyAt(heard, Rate, time - 0.25)) / 0.5;
        steepest = std::max(steepest, std::abs(slope));
    }
    EXPECT_NEAR(steepest / GetParam().steepestHzPerSecond, 1, 0.02) << steepest;
    EXPECT_NEAR(FrequencyAt(heard, Rate, 1) - 1000, GetParam().startOffsetHz, 3);
}

INSTANTIATE_TEST_SUITE_P(Curves, Doppler,
                         testing::Values(DopplerCase{"ClosestApproach", SCurve(150, 400), 150, 400},
                                         DopplerCase{"GentlePass", SCurve(40, 300), 40,
                                                     300 * std::tanh(19.0 * 40 / 300)},
                                         DopplerCase{"SteadyDrift", Drift(100, 400), 100, 100}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
