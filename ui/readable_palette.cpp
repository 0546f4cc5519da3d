// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "readable_palette.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

// Undoes the sRGB gamma of one channel from 0 to 1: near-black values lie on a straight segment,
// the rest on a power curve, so 0.5 becomes about 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    // The weights add up to 1, so black comes out as 0 and white as 1.
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

/// The text role that is drawn on each background role.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background) {
    switch (background) {
        case QPalette::Window:
            return QPalette::WindowText;
        case QPalette::Button:
            return QPalette::ButtonText;
        default:
            return QPalette::Text;
    }
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // The lighter colour goes on top, so the order of the arguments does not matter. Adding 0.05
    // keeps the divisor above zero for black: 1.05 / 0.05 gives 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableTextOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black. Mid grey at 0.5 gives black about 5.3 and white about 4.0, so black
    // wins.
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

void SetReadableBackground(QWidget* widget, QPalette::ColorRole background, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(background, colour);
    palette.setColor(TextRoleOn(background), ReadableTextOn(colour));
    widget->setPalette(palette);
}

}  // namespace kelma::ui
