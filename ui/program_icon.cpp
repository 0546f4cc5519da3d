// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "program_icon.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace kelma::ui {

namespace {

const QString ArtworkPath = QStringLiteral(":/kelma4-decoder.svg");

QPixmap Render(const QSize& size, const QColor& background, qreal scale) {
    QSvgRenderer artwork(ArtworkPath);
    QPixmap pixmap(size);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    const qreal side = std::min(size.width(), size.height()) * scale;
    artwork.render(&painter,
                   QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(Render(QSize(side, side), Qt::transparent, 1.0));
    }
    return icon;
}

QPixmap ProgramPicture(const QSize& size) {
    // A margin keeps the artwork clear of the text that the About window sets beside it.
    return Render(size, Qt::white, 0.9);
}

}  // namespace kelma::ui
