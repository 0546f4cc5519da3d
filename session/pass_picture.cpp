// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "pass_picture.h"

#include <algorithm>
#include <cmath>

namespace kelma {

// Packs each level into a byte of half-decibel steps above `FloorDb`, rounded and clamped: -100 dB
// becomes 40, and 7.5 dB or more becomes 255. One index serves all three vectors.
void PassPicture::AddRow(const audio::SpectrumRow& row) {
    std::vector<std::uint8_t> levels(row.levelDb.size());
    std::transform(row.levelDb.begin(), row.levelDb.end(), levels.begin(), [](float db) {
        return static_cast<std::uint8_t>(std::clamp(std::lround((db - FloorDb) * 2), 0L, 255L));
    });
    rowSeconds.push_back(row.seconds);
    rows.push_back(std::move(levels));
    peakLevels.push_back(row.peakLevel);
}

}  // namespace kelma
