// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QRect>

namespace kelma::ui {

// The windows' layouts are written in twips (1/1440 inch). At 15 twips to the pixel they map to
// Qt's device-independent pixels, so the windows scale with the screen's DPI.

constexpr int Twips(int twips) {
    return (twips + 7) / 15;
}

constexpr QRect TwipsRect(int left, int top, int width, int height) {
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

}  // namespace kelma::ui
