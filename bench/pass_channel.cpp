// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "pass_channel.h"

#include "analytic_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace kelma::bench {

namespace {

constexpr double NoiseBandwidthHz = 2500;
constexpr double TwoPi = 2 * std::numbers::pi;

/// The power of the analytic signal's tone while keyed down: half its squared magnitude,
/// the mean square of the real tone. Judged on 10 ms blocks: the loudest tenth of them is
/// keyed down in any recording of keying, and the median of all blocks near that level is
/// free of the edges and of a codec's overshoot.
double KeyDownPowerOf(std::span<const std::complex<float>> analytic, int sampleRate) {
    const std::size_t block = std::max(1, sampleRate / 100);
    std::vector<double> powers;
    for (std::size_t start = 0; start + block <= analytic.size(); start += block) {
        double sum = 0;
        for (std::size_t index = start; index < start + block; ++index) {
            sum += std::norm(analytic[index]);
        }
        powers.push_back(0.5 * sum / static_cast<double>(block));
    }
    if (powers.empty()) {
        return 0;
    }
    std::vector<double> sorted = powers;
    const auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 9 / 10);
    std::nth_element(sorted.begin(), tenth, sorted.end());
    const double loud = *tenth;
    std::vector<double> keyDown;
    std::copy_if(powers.begin(), powers.end(), std::back_inserter(keyDown),
                 [loud](double power) { return power > 0.5 * loud; });
    const auto middle = keyDown.begin() + static_cast<std::ptrdiff_t>(keyDown.size() / 2);
    std::nth_element(keyDown.begin(), middle, keyDown.end());
    return *middle;
}

/// The Doppler S through closest approach, falling as the satellite comes and goes (and the
/// tone with it, on upper sideband): f = -A tanh((t - tc) / tau), A / tau the peak rate. Its
/// phase is -2 pi A tau ln cosh((t - tc) / tau).
double SCurvePhase(double time, const ChannelOptions& channel, double closestApproach) {
    const double swing = channel.sCurveSwingHz;
    const double tau = swing / channel.sCurvePeakHzPerSecond;
    const double x = std::abs(time - closestApproach) / tau;
    const double logCosh = x + std::log1p(std::exp(-2 * x)) - std::numbers::ln2;
    return -TwoPi * swing * tau * logCosh;
}

/// A triangle of slope +-rate between -span and +span, starting upwards from 0.
double DriftOffset(double time, const ChannelOptions& channel) {
    const double span = channel.driftSpanHz;
    const double travelled = std::fmod(channel.driftHzPerSecond * time, 4 * span);
    if (travelled < span) {
        return travelled;
    }
    return travelled < 3 * span ? 2 * span - travelled : travelled - 4 * span;
}

/// The amplitude of a dipole spinning through two nulls a turn: power
/// floor + (1 - floor) cos^2, the floor at the nulls' depth.
double DipoleAmplitude(double time, double phase, const ChannelOptions& channel) {
    const double floor = std::pow(10.0, -channel.dipoleNullDepthDb / 10);
    const double lobe =
        std::cos(std::numbers::pi * (time / channel.dipoleNullPeriodSeconds + phase));
    return std::sqrt(floor + (1 - floor) * lobe * lobe);
}

/// Elevation seen as a parabola in dB: full strength in the middle, `horizonLossDb` below
/// it at both ends.
double PassAmplitude(double time, double duration, const ChannelOptions& channel) {
    const double fromMiddle = duration > 0 ? (2 * time - duration) / duration : 0;
    return std::pow(10.0, -channel.horizonLossDb * fromMiddle * fromMiddle / 20);
}

}  // namespace

double KeyDownPower(std::span<const float> clean, int sampleRate) {
    return KeyDownPowerOf(AnalyticSignal(clean), sampleRate);
}

bool ShapesSignal(const ChannelOptions& channel) {
    return channel.rayleighSpreadHz > 0 || channel.dipoleNullDepthDb > 0 ||
           channel.horizonLossDb > 0 || channel.sCurvePeakHzPerSecond > 0 ||
           channel.driftHzPerSecond > 0;
}

std::vector<std::complex<float>> RayleighGain(std::size_t count, double sampleRate, double spreadHz,
                                              std::uint64_t seed) {
    // Drawn in the frequency domain at a low rate that holds the whole spectrum with room to
    // spare, then interpolated: the gain moves slowly beside the audio.
    const double sigma = spreadHz / 2;
    const double lowRate = std::min(sampleRate, 40 * spreadHz);
    const auto lowCount = FastFftLength(
        static_cast<std::size_t>(std::ceil(static_cast<double>(count) / sampleRate * lowRate)) + 2);
    std::mt19937_64 random(seed ^ 0x85EBCA77C2B2AE63ULL);
    std::normal_distribution<float> normal(0, std::sqrt(0.5F));
    std::vector<std::complex<float>> gain(lowCount);
    double power = 0;
    for (std::size_t bin = 0; bin < lowCount; ++bin) {
        const double signedBin = 2 * bin <= lowCount
                                     ? static_cast<double>(bin)
                                     : static_cast<double>(bin) - static_cast<double>(lowCount);
        const double frequency = signedBin * lowRate / static_cast<double>(lowCount);
        const double density = std::exp(-frequency * frequency / (2 * sigma * sigma));
        power += density;
        gain[bin] = static_cast<float>(std::sqrt(density)) *
                    std::complex<float>(normal(random), normal(random));
    }
    Fft(gain, true);
    // Each bin adds its density to the expected power of every sample.
    const auto scale = static_cast<float>(1 / std::sqrt(power));
    std::vector<std::complex<float>> out(count);
    for (std::size_t index = 0; index < count; ++index) {
        const double position = static_cast<double>(index) / sampleRate * lowRate;
        const auto below = static_cast<std::size_t>(position);
        const auto share = static_cast<float>(position - static_cast<double>(below));
        const std::complex<float> a = gain[below % lowCount];
        const std::complex<float> b = gain[(below + 1) % lowCount];
        out[index] = scale * (a + share * (b - a));
    }
    return out;
}

std::vector<float> ApplyChannel(std::span<const float> clean, int sampleRate,
                                const ChannelOptions& channel, double keyDownPower) {
    std::vector<float> out(clean.begin(), clean.end());
    const double rate = sampleRate;
    if (ShapesSignal(channel)) {
        const std::vector<std::complex<float>> analytic = AnalyticSignal(clean);
        const std::vector<std::complex<float>> fading =
            channel.rayleighSpreadHz > 0
                ? RayleighGain(clean.size(), rate, channel.rayleighSpreadHz, channel.seed)
                : std::vector<std::complex<float>>();
        const double duration = static_cast<double>(clean.size()) / rate;
        const double closestApproach = channel.closestApproachSeconds.value_or(duration / 2);
        std::mt19937_64 phaseRandom(channel.seed ^ 0xD6E8FEB86659FD93ULL);
        const double dipolePhase = std::uniform_real_distribution<double>(0, 1)(phaseRandom);
        double driftPhase = 0;
        for (std::size_t index = 0; index < clean.size(); ++index) {
            const double time = static_cast<double>(index) / rate;
            double amplitude = 1;
            if (channel.dipoleNullDepthDb > 0) {
                amplitude *= DipoleAmplitude(time, dipolePhase, channel);
            }
            if (channel.horizonLossDb > 0) {
                amplitude *= PassAmplitude(time, duration, channel);
            }
            double phase = 0;
            if (channel.sCurvePeakHzPerSecond > 0) {
                phase += SCurvePhase(time, channel, closestApproach);
            }
            if (channel.driftHzPerSecond > 0) {
                driftPhase =
                    std::fmod(driftPhase + TwoPi * DriftOffset(time, channel) / rate, TwoPi);
                phase += driftPhase;
            }
            std::complex<float> gain = std::polar(static_cast<float>(amplitude),
                                                  static_cast<float>(std::fmod(phase, TwoPi)));
            if (!fading.empty()) {
                gain *= fading[index];
            }
            out[index] = (analytic[index] * gain).real();
        }
    }
    if (channel.snrDb) {
        // The noise power in 2,500 Hz is the share of the white noise's power that falls there.
        const double noisePower =
            keyDownPower * std::pow(10.0, -*channel.snrDb / 10) * (rate / 2) / NoiseBandwidthHz;
        std::mt19937_64 random(channel.seed ^ 0x9E3779B97F4A7C15ULL);
        std::normal_distribution<double> normal(0, std::sqrt(noisePower));
        for (float& sample : out) {
            sample += static_cast<float>(normal(random));
        }
    }
    return out;
}

}  // namespace kelma::bench
