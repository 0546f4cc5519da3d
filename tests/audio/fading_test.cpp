// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/recording_decoder.h"
#include "decoder/beacon_line.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using kelma::audio::RecordingDecoder;
using kelma::audio::TranscribedLine;
using kelma::bench::PassOptions;
using kelma::bench::PassSynthesizer;

using Gain = std::function<std::complex<double>(double seconds)>;

/// Watterson's flat fading: a complex Gaussian gain of mean power 1 whose Doppler spectrum is
/// Gaussian, `spreadHz` wide (two standard deviations), as a sum of rotating paths.
Gain RayleighGain(double spreadHz, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> doppler(0, spreadHz / 2);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::vector<std::pair<double, double>> paths(32);
    for (auto& [hz, start] : paths) {
        hz = doppler(random);
        start = phase(random);
    }
    return [paths](double seconds) {
        std::complex<double> sum;
        for (const auto& [hz, start] : paths) {
            sum += std::polar(1.0, 2 * std::numbers::pi * hz * seconds + start);
        }
        return sum / std::sqrt(static_cast<double>(paths.size()));
    };
}

/// A dipole spinning on the satellite: its two nulls a turn pass by `nullSeconds` apart,
/// `depthDb` deep, where the signal turns over in phase.
Gain SpinningDipole(double nullSeconds, double depthDb) {
    const double floor = std::pow(10.0, -depthDb / 20);
    return [=](double seconds) {
        const double turn = std::numbers::pi * seconds / nullSeconds + 1;
        return std::complex<double>(std::cos(turn), floor * std::sin(turn));
    };
}

/// The pass through `gain`, applied to its analytic signal, then white noise at `snrDb`
/// against the unfaded key-down tone.
std::vector<float> Faded(PassSynthesizer& pass, const Gain& gain, double snrDb,
                         std::uint64_t seed) {
    std::vector<float> clean(static_cast<std::size_t>(pass.TotalSamples()));
    pass.Render(clean);
    // The quadrature part from a windowed Hilbert transformer.
    constexpr int Half = 64;
    std::vector<float> quadrature(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        double sum = 0;
        for (int n = 1 - Half; n < Half; n += 2) {
            const long j = static_cast<long>(i) - n;
            if (j >= 0 && j < static_cast<long>(clean.size())) {
                const double window = 0.54 + 0.46 * std::cos(std::numbers::pi * n / Half);
                sum += 2 / (std::numbers::pi * n) * window * clean[static_cast<std::size_t>(j)];
            }
        }
        quadrature[i] = static_cast<float>(sum);
    }
    const double peak = *std::max_element(clean.begin(), clean.end());
    const double noiseInBand = peak * peak / 2 / std::pow(10.0, snrDb / 10);
    const double sigma = std::sqrt(noiseInBand * pass.SampleRate() / 2 / 2500);
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, sigma);
    std::vector<float> heard(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const std::complex<double> g = gain(static_cast<double>(i) / pass.SampleRate());
        heard[i] =
            static_cast<float>(g.real() * clean[i] - g.imag() * quadrature[i] + noise(random));
    }
    return heard;
}

int FramesRight(const std::vector<std::string>& truth, const std::vector<TranscribedLine>& lines) {
    auto payload = [](const std::string& line) {
        return kelma::NormaliseBeaconLine(std::u16string(line.begin(), line.end()));
    };
    int right = 0;
    for (const std::string& sent : truth) {
        right += std::any_of(lines.begin(), lines.end(), [&](const TranscribedLine& line) {
            const std::u16string heard = payload(line.text);
            return line.beacon && heard.size() == kelma::PayloadLength &&
                   kelma::DecodeBeaconLine(heard) == kelma::DecodeBeaconLine(payload(sent));
        });
    }
    return right;
}

struct FadingCase {
    const char* name;
    std::function<Gain()> gain;
    double snrDb;
    /// Frames of five read with every value right, at least: measured 4, 5 and 4, one less;
    /// a level held through the fades read 0, 3 and 0.
    int leastRight;
};

void PrintTo(const FadingCase& row, std::ostream* out) {
    *out << row.name;
}

class FadingPath : public testing::TestWithParam<FadingCase> {};

// The key-down level must follow the fade down and up again: a level held from the loud
// part of a fade makes every faint mark a gap, and the line falls apart.
TEST_P(FadingPath, ReadsTheFramesThroughIt) {
    PassOptions options;
    options.frameCount = 5;
    options.seed = 61;
    options.pitchHz = 800;
    PassSynthesizer pass(options);
    const std::vector<float> heard = Faded(pass, GetParam().gain(), GetParam().snrDb, 62);
    std::vector<TranscribedLine> lines;
    RecordingDecoder decoder(pass.SampleRate(), {},
                             [&](const TranscribedLine& line) { lines.push_back(line); });
    decoder.Put(heard);
    decoder.Finish();
    EXPECT_GE(FramesRight(pass.Lines(), lines), GetParam().leastRight);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, FadingPath,
    testing::Values(FadingCase{"SpinningDipole", [] { return SpinningDipole(4, 20); }, 10, 3},
                    FadingCase{"RayleighSlow", [] { return RayleighGain(0.1, 63); }, 6, 4},
                    FadingCase{"RayleighFast", [] { return RayleighGain(1, 64); }, 6, 3}),
    [](const testing::TestParamInfo<FadingCase>& info) { return std::string(info.param.name); });

}  // namespace
