// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/telemetry_item.h"
#include "twips.h"

#include <array>

namespace kelma::ui {

/// Where the three (or four) controls of an item's row stand in its group box.
struct ItemRowDesign {
    int item;
    int top;
    int optionLeft;
    int nameLeft;
    int nameWidth;
    int valueLeft;
    int valueWidth;
    bool hasUnit;
};

constexpr int RowTop(int row) {
    return 360 + 240 * row;
}

constexpr std::array<ItemRowDesign, AnalogItemCount> TelemetryRows = {{
    {1, RowTop(0), 240, 600, 1815, 2520, 735, true},
    {2, RowTop(1), 240, 600, 1815, 2520, 735, true},
    {3, RowTop(2), 240, 600, 1815, 2520, 735, true},
    {4, RowTop(3), 240, 600, 1815, 2520, 735, true},
    {5, RowTop(4), 240, 600, 1815, 2520, 735, true},
    {6, RowTop(5), 240, 600, 1815, 2520, 735, true},
    {7, RowTop(6), 240, 600, 1695, 2520, 735, true},
    {8, RowTop(7), 240, 600, 1695, 2520, 735, true},
}};

constexpr std::array<ItemRowDesign, ItemCount - AnalogItemCount> StatusRows = {{
    {9, RowTop(0), 240, 600, 1695, 2400, 1215, false},
    {10, RowTop(1), 240, 600, 1695, 2400, 1215, false},
    {12, RowTop(2), 240, 600, 1695, 2400, 1215, false},
    {13, RowTop(3), 240, 600, 1695, 2400, 1215, false},
    {19, RowTop(4), 240, 600, 1695, 2400, 1215, false},
    {20, RowTop(5), 240, 600, 1695, 2400, 1215, false},
    {21, RowTop(6), 240, 600, 1695, 2400, 1215, false},
    {22, RowTop(7), 240, 600, 1695, 2400, 4815, false},
    {14, RowTop(0), 3840, 4200, 1695, 6000, 1215, false},
    {15, RowTop(1), 3840, 4200, 1695, 6000, 1215, false},
    {16, RowTop(2), 3840, 4200, 1695, 6000, 1215, false},
    {17, RowTop(3), 3840, 4200, 1695, 6000, 1215, false},
    {18, RowTop(4), 3840, 4200, 1695, 6000, 1215, false},
    {11, RowTop(5), 3840, 4200, 1695, 6000, 1215, false},
}};

constexpr int OptionSize = 255;
constexpr int LabelHeight = 255;
constexpr int ValueHeight = 285;
constexpr int UnitLeft = 3360;
constexpr int UnitWidth = 375;

// The outer size the rows were first laid out in leaves too little room for the bottom row and the
// paste box's right edge; the client area instead holds every control with a 120-twip margin.
constexpr int ClientWidth = 11535 + 120;
constexpr int ClientHeight = 8520 + 375 + 120;

}  // namespace kelma::ui
