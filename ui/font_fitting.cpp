// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "font_fitting.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace kelma::ui {

namespace {

constexpr qreal MinimumPointSize = 6.5;
constexpr qreal PointStep = 0.25;
constexpr int MinimumStretch = QFont::Condensed;
constexpr int StretchStep = 5;

/// Shrinks the control's font while `fits` says no and the font is above the minimum.
template <typename Fits>
void ShrinkFontUntil(QWidget* control, Fits fits) {
    QFont font = control->font();
    while (!fits(QFontMetrics(font)) && font.pointSizeF() > MinimumPointSize) {
        font.setPointSizeF(font.pointSizeF() - PointStep);
    }
    // Then narrower letters, as text below the minimum size is no longer legible.
    int stretch = font.stretch() == QFont::AnyStretch ? QFont::Unstretched : font.stretch();
    while (!fits(QFontMetrics(font)) && stretch > MinimumStretch) {
        stretch = std::max(MinimumStretch, stretch - StretchStep);
        font.setStretch(stretch);
    }
    control->setFont(font);
}

}  // namespace

void FitFontToWidth(QWidget* control, const QString& sample, int margins) {
    ShrinkFontUntil(control, [&](const QFontMetrics& metrics) {
        return metrics.horizontalAdvance(sample) + margins <= control->width();
    });
}

void FitWrappedTextToHeight(QLabel* label) {
    ShrinkFontUntil(label, [&](const QFontMetrics& metrics) {
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, label->width(), 0), Qt::TextWordWrap, label->text());
        return needed.height() <= label->height();
    });
}

}  // namespace kelma::ui
