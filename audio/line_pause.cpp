// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_pause.h"

#include <algorithm>

namespace kelma::audio {

namespace {

/// Key-down stands at least this far above noise and at half the tone's level: noise alone
/// passes it once in some 400 dots, a weak dot mostly does.
constexpr float KeyedAbove = 6;
constexpr float KeyedShareOfLevel = 0.5f;
/// Noise alone keys about a quarter of a per cent; a line at the weakest readable level
/// keys well over this share of its time.
constexpr double LeastKeyedShare = 0.03;

}  // namespace

std::optional<std::size_t> PauseAfterKeying(std::span<const float> strength,
                                            std::span<const float> level, std::size_t levelBlock,
                                            std::size_t pauseSamples) {
    if (strength.size() <= pauseSamples || level.empty() || levelBlock == 0) {
        return std::nullopt;
    }
    const auto keyed = [&](std::size_t index) {
        const float keyDown = level[std::min(index / levelBlock, level.size() - 1)];
        return strength[index] > std::max(KeyedAbove, KeyedShareOfLevel * keyDown);
    };
    std::size_t pauseStart = strength.size();
    while (pauseStart > 0 && !keyed(pauseStart - 1)) {
        --pauseStart;
    }
    if (strength.size() - pauseStart < pauseSamples || pauseStart == 0) {
        return std::nullopt;
    }
    std::size_t keyedCount = 0;
    for (std::size_t index = 0; index < pauseStart; ++index) {
        keyedCount += keyed(index) ? 1 : 0;
    }
    if (static_cast<double>(keyedCount) < LeastKeyedShare * static_cast<double>(pauseStart)) {
        return std::nullopt;
    }
    return pauseStart;
}

}  // namespace kelma::audio
