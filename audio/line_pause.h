// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace kelma::audio {

/// Where the key-up at the end of `strength` (per sample: signal-plus-noise power over noise
/// power, summed over a dot) begins, when it lasts at least `pauseSamples` and follows keying
/// enough to hold a line; none otherwise. `level` is the key-down level for every
/// `levelBlock` samples, as from `KeyDownLevel`. A pause that long falls between lines (or
/// in a deep fade), so what came before it can be read out.
std::optional<std::size_t> PauseAfterKeying(std::span<const float> strength,
                                            std::span<const float> level, std::size_t levelBlock,
                                            std::size_t pauseSamples);

}  // namespace kelma::audio
