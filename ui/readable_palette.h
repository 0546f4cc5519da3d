// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace kelma::ui {

/// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it,
/// from 1 (the same) to 21 (black on white); body text wants at least 4.5.
double ContrastRatio(const QColor& first, const QColor& second);

/// Black or white, whichever reads better on `background`.
QColor ReadableTextOn(const QColor& background);

/// Gives `widget` the background `colour` in the palette role `background` together with a
/// text colour that reads on it: a fixed light background under a dark desktop theme would
/// otherwise carry the theme's light text.
void SetReadableBackground(QWidget* widget, QPalette::ColorRole background, const QColor& colour);

}  // namespace kelma::ui
