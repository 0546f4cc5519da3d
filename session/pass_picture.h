// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/waterfall_tap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelma {

/// What the decoder heard of a pass, for the waterfall: a spectrum row every tenth of a
/// second, the tone it followed and the speed it read. Levels are kept in half decibels of
/// one byte each, so an hour's recording takes a few megabytes.
struct PassPicture {
    static constexpr double RowsPerSecond = 10;
    /// The level of a byte of 0; 255 is 127.5 dB above it.
    static constexpr float FloorDb = -120;

    double binHz = 0;
    std::vector<double> rowSeconds;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<float> peakLevels;  ///< the input's largest magnitude in each row, 0 to 1
    std::vector<audio::TonePoint> track;
    std::optional<double> wpm;
    /// With the tone pinned: no keying was heard near it.
    std::optional<audio::PinnedToneMiss> pinnedToneMiss;
    /// The signal-to-noise ratio of the keyed tone over the whole pass.
    std::optional<double> snrDb;

    void AddRow(const audio::SpectrumRow& row);
    /// The level of a byte of `rows` in decibels.
    static float LevelDb(std::uint8_t level) { return FloorDb + level * 0.5F; }
};

}  // namespace kelma
