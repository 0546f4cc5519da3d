// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "level_meter.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelma::ui {

namespace {

/// Within a few dB of full scale the receiver is too loud: the bar says so in its colour.
constexpr double LoudDb = -6;

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    // Grows sideways with its layout but keeps the height that sizeHint() gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Input level"));
    setToolTip(tr("Input level, peak in dB below full scale"));
}

QString LevelMeter::DbText(double db) {
    // Rounded first, so that nothing reads "−0".
    return QLocale().toString(std::lround(db)).replace(QLatin1Char('-'), QChar(0x2212));
}

std::optional<double> LevelMeter::DbOfPeak(float peak) {
    // The negated test makes NaN count as silence too; a peak of 0 has no finite logarithm.
    if (!(peak > 0)) {
        return std::nullopt;
    }
    // Peaks above 1 count as full scale, so the result never exceeds 0: 0.5 gives about -6.02 and
    // 2.0 gives 0.
    return 20 * std::log10(std::min(1.0, static_cast<double>(peak)));
}

double LevelMeter::ScaleShare(double db) {
    // -60 gives 0, -30 gives 0.5 and 0 gives 1; quieter peaks stay at the left end.
    return std::clamp((db + RangeDb) / RangeDb, 0.0, 1.0);
}

void LevelMeter::ShowPeak(float peak) {
    const std::optional<double> db = DbOfPeak(peak);
    // Repaints only when the reading changes; going from silence to a level or back counts as a
    // change.
    if (db != m_peakDb) {
        m_peakDb = db;
        update();
    }
}

QString LevelMeter::PeakText() const {
    if (!m_peakDb || *m_peakDb < -RangeDb) {
        return tr("below %1 dB").arg(DbText(-RangeDb));
    }
    return tr("%1 dB").arg(DbText(*m_peakDb));
}

int LevelMeter::TextWidth() const {
    // Reserves room for the "below" reading whatever is shown, so the bar keeps its width as the
    // level moves.
    return fontMetrics().horizontalAdvance(tr("below %1 dB").arg(DbText(-RangeDb))) + 8;
}

QSize LevelMeter::sizeHint() const {
    return {240 + TextWidth(), fontMetrics().height() * 2 + 8};
}

QSize LevelMeter::minimumSizeHint() const {
    return {120 + TextWidth(), fontMetrics().height() * 2 + 8};
}

QRect LevelMeter::BarRect() const {
    const int labelHeight = fontMetrics().height();
    // The left inset is half the first label's width, because paintEvent centres that label on the
    // bar's left end.
    return {
        fontMetrics().horizontalAdvance(DbText(-RangeDb)) / 2, 2,
        std::max(10, width() - TextWidth() - fontMetrics().horizontalAdvance(QStringLiteral("0"))),
        std::max(6, height() - labelHeight - 6)};
}

void LevelMeter::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect bar = BarRect();
    painter.fillRect(bar, palette().base());
    if (m_peakDb) {
        QRect filled = bar;
        filled.setWidth(static_cast<int>(std::lround(bar.width() * ScaleShare(*m_peakDb))));
        // A peak of 0.5 is about -6.02 dB and keeps the highlight colour; 0.51, about -5.85 dB,
        // turns the bar red.
        painter.fillRect(filled,
                         *m_peakDb >= LoudDb ? QColor(Qt::red) : palette().highlight().color());
    }
    painter.setPen(palette().windowText().color());
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, hence the
    // smaller one.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const int labelTop = bar.bottom() + 3;
    for (double db = -RangeDb; db <= 0; db += MarkStepDb) {
        const int x = bar.left() + static_cast<int>(std::lround(bar.width() * ScaleShare(db)));
        painter.drawLine(x, bar.bottom() - 3, x, bar.bottom() + 1);
        const QString label = DbText(db);
        const int labelWidth = fontMetrics().horizontalAdvance(label);
        painter.drawText(QRect(x - labelWidth / 2, labelTop, labelWidth, fontMetrics().height()),
                         Qt::AlignCenter, label);
    }
    painter.drawText(QRect(width() - TextWidth(), bar.top(), TextWidth(), bar.height()),
                     Qt::AlignRight | Qt::AlignVCenter, PeakText());
}

}  // namespace kelma::ui
