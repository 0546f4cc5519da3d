// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kelma::ui {

// The windows' twip sizes were measured for narrower fonts than most systems have. These shrink a
// control's font, down to a legible minimum, until its text fits.

/// Until `sample` fits the control's width, less `margins`.
void FitFontToWidth(QWidget* control, const QString& sample, int margins = 0);

/// Until the label's word-wrapped text fits its height.
void FitWrappedTextToHeight(QLabel* label);

}  // namespace kelma::ui
