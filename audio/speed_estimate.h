// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <optional>
#include <span>

namespace kelma::audio {

/// The dot length in samples of the keying in `strength` (per sample: signal-plus-noise power
/// over noise power, in a short window), or nothing when too few clear marks show. Dots and
/// dashes form two groups of key-down lengths that differ by two dot lengths, whatever the
/// detector adds to each; hand-sent keying spreads the groups but keeps them apart.
/// `level` is the key-down level for every `levelBlock` samples: key-down and key-up are
/// told apart against it, since a clean signal's key-up stands far above the noise.
std::optional<double> EstimateUnitSamples(std::span<const float> strength,
                                          std::span<const float> level, std::size_t levelBlock);

}  // namespace kelma::audio
