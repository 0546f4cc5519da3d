// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelma::bench {

/// What the path from a satellite does to a clean keyed recording, whoever keyed it. Every
/// effect is off at its default. The SNR is that of the key-down tone at unit gain: the mean
/// power of the fading, the lobes of the dipole, closest approach of the pass.
struct ChannelOptions {
    std::uint64_t seed = 1;
    std::optional<double> snrDb;  ///< white noise; none when empty
    /// Watterson's flat Rayleigh fading: twice the standard deviation of its Gaussian Doppler
    /// spectrum, Hz (0.1 to 1 on a low orbit).
    double rayleighSpreadHz = 0;
    double dipoleNullDepthDb = 0;  ///< a spinning dipole's nulls, two per turn
    double dipoleNullPeriodSeconds = 4;
    /// The pass seen from the ground: the tone this much weaker at either end of the
    /// recording than in its middle, where the satellite is closest.
    double horizonLossDb = 0;
    /// The Doppler shift through closest approach: a falling tanh S of `sCurveSwingHz` either
    /// side, steepest (this rate) at `closestApproachSeconds` (the middle when empty).
    double sCurvePeakHzPerSecond = 0;
    double sCurveSwingHz = 400;
    std::optional<double> closestApproachSeconds;
    /// A steady drift, turning back at `driftSpanHz` either side of the keyed tone.
    double driftHzPerSecond = 0;
    double driftSpanHz = 400;
};

/// The key-down power of a clean recording's tone (its mean square while keyed down),
/// judged from the recording itself, for recordings whose level nobody told us.
double KeyDownPower(std::span<const float> clean, int sampleRate);

/// `clean` as it is heard through `channel`, at the same level; the noise is set against
/// `keyDownPower`, the key-down power of the tone in `clean`.
std::vector<float> ApplyChannel(std::span<const float> clean, int sampleRate,
                                const ChannelOptions& channel, double keyDownPower);

/// Whether `channel` changes anything but the noise.
bool ShapesSignal(const ChannelOptions& channel);

/// `count` samples, at `sampleRate`, of a complex Gaussian gain with a Gaussian Doppler
/// spectrum `spreadHz` wide (two standard deviations) and a mean power of 1.
std::vector<std::complex<float>> RayleighGain(std::size_t count, double sampleRate, double spreadHz,
                                              std::uint64_t seed);

}  // namespace kelma::bench
