// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "decoder/telemetry_item.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace kelma::ui {

/// The texts the readout shows for one frame: one per value box, and one per unit label of
/// the analog items. A value text that is absent leaves its box as it is (the mission mode
/// of a value without a description keeps the earlier frame's text).
struct FrameReadout {
    std::array<std::optional<QString>, ItemCount> valueTexts;  ///< index 0 holds item 1
    std::array<QString, AnalogItemCount> unitTexts;
};

/// The readout of record `position` of the store, with numbers in `locale`'s decimal
/// separator; nothing for a position outside 1 to `FrameCapacity`, which leaves the readout
/// as it is.
std::optional<FrameReadout> ShowFrame(const FrameStore& store, int position, const QLocale& locale);

/// A value with exactly two decimals, rounded half away from zero as written in decimal (so
/// 2.675 shows 2.68, as a reader of the number expects, though its double lies just below).
QString FormatTwoDecimals(double value, const QLocale& locale);

/// The description of mission mode `mode`, or nothing for a mode without one.
std::optional<QString> ModeText(double mode);

}  // namespace kelma::ui
