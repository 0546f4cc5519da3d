// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

/// What the tone tracker's two followers, of the averages and of the frames keyed down,
/// both assume of a tone.
namespace kelma::audio::tone_following {

/// A tone not heard for this long is taken as lost.
inline constexpr double LostSeconds = 0.5;
/// The drift the search around a tone not heard for a while allows for, up to a widest span.
inline constexpr double DriftHzPerSecond = 12;
inline constexpr double WidestFollowSpanHz = 150;
/// The drift told is carried seconds back over the look-ahead, where the jitter of one that
/// follows a turn within a few frames would move the tone by hertz.
inline constexpr double DriftSmoothing = 0.03;

}  // namespace kelma::audio::tone_following
