// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <span>

namespace kelma::audio {

/// Whether `strength` (per sample: signal-plus-noise power over noise power, summed over a
/// dot) ends in key-up for at least `pauseSamples`, after keying enough to hold a line.
/// `level` is the key-down level for every `levelBlock` samples, as from `KeyDownLevel`.
/// A pause that long falls only between lines, so what came before it can be read out.
bool EndsInPauseAfterKeying(std::span<const float> strength, std::span<const float> level,
                            std::size_t levelBlock, std::size_t pauseSamples);

}  // namespace kelma::audio
