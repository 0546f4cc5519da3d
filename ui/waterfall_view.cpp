// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "waterfall_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelma::ui {

namespace {

/// Levels this far above a row's middle level are drawn at full brightness.
constexpr float ShownRangeDb = 40;

const QColor TrackColour(255, 60, 200);
const QColor PinnedColour(80, 255, 80);

/// Dark blue through blue, cyan and yellow to white, as radio waterfalls are read.
QRgb Brightness(float share) {
    // Holding share within 0 to 1 lets callers pass any level, however far above or below the
    // range shown.
    share = std::clamp(share, 0.0F, 1.0F);
    struct Stop {
        float at;
        int r, g, b;
    };
    static constexpr Stop Stops[] = {
        {0.0F, 0, 0, 20},     {0.3F, 0, 40, 160},    {0.55F, 0, 190, 220},
        {0.8F, 250, 230, 40}, {1.0F, 255, 255, 255},
    };
    // Starts at the second stop so that a lower one always exists to blend from. A share of 0.15
    // lies halfway between the stops at 0 and 0.3, which gives red 0, green 20 and blue 90.
    for (std::size_t index = 1; index < std::size(Stops); ++index) {
        if (share <= Stops[index].at) {
            const Stop& low = Stops[index - 1];
            const Stop& high = Stops[index];
            const float t = (share - low.at) / (high.at - low.at);
            return qRgb(static_cast<int>(low.r + t * (high.r - low.r)),
                        static_cast<int>(low.g + t * (high.g - low.g)),
                        static_cast<int>(low.b + t * (high.b - low.b)));
        }
    }
    return qRgb(255, 255, 255);
}

}  // namespace

WaterfallView::WaterfallView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Waterfall"));
    setMinimumSize(320, 160);
    setCursor(Qt::CrossCursor);
    setToolTip(tr("Click a tone to pin the decoder to it"));
    // Qt then leaves the background alone before a paint, so paintEvent must cover the whole
    // widget itself; its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaterfallView::ShowPicture(const PassPicture& picture) {
    m_picture = picture;
    m_live = false;
    RebuildImage();
}

void WaterfallView::StartLive() {
    m_picture = PassPicture{};
    m_live = true;
    m_image = QImage();
    update();
}

// Expects StartLive first: that drops a recording's image, so the first row here makes one
// LiveRows high. An empty row is turned away because PaintRow needs at least one level to find a
// middle.
void WaterfallView::AddRow(const audio::SpectrumRow& row) {
    if (row.levelDb.empty()) {
        return;
    }
    m_picture.AddRow(row);
    m_picture.binHz = row.binHz;
    const int bins = static_cast<int>(row.levelDb.size());
    if (m_image.isNull() || m_image.width() != bins) {
        // A live picture is a minute high from the start; rows fill it from the top.
        m_image = QImage(bins, LiveRows, QImage::Format_RGB32);
        m_image.fill(Brightness(0));
    }
    if (static_cast<int>(m_picture.rows.size()) > LiveRows) {
        m_picture.rows.erase(m_picture.rows.begin());
        m_picture.rowSeconds.erase(m_picture.rowSeconds.begin());
        m_picture.peakLevels.erase(m_picture.peakLevels.begin());
        const double oldest = m_picture.rowSeconds.front();
        // Tone points older than the oldest row left could not be drawn any more, and would pile
        // up during long listening.
        std::erase_if(m_picture.track,
                      [oldest](const audio::TonePoint& point) { return point.seconds < oldest; });
        // Scrolls up by one row.
        const qsizetype rowBytes = m_image.bytesPerLine();
        // Source and target overlap, which memmove allows and memcpy does not. The bottom line
        // keeps its old pixels until PaintRow overwrites it below.
        std::memmove(m_image.bits(), m_image.bits() + rowBytes,
                     static_cast<std::size_t>(rowBytes * (LiveRows - 1)));
    }
    PaintRow(static_cast<int>(m_picture.rows.size()) - 1, m_picture.rows.back());
    update();
}

void WaterfallView::AddTone(const audio::TonePoint& point) {
    m_picture.track.push_back(point);
    update();
}

void WaterfallView::SetPinnedTone(std::optional<double> toneHz) {
    m_pinnedHz = toneHz;
    update();
}

// Searches back from the newest point and passes over those not acquired, so the last tone held
// stays current through a gap in the signal.
std::optional<double> WaterfallView::CurrentTone() const {
    for (auto point = m_picture.track.rbegin(); point != m_picture.track.rend(); ++point) {
        if (point->acquired) {
            return point->toneHz;
        }
    }
    return std::nullopt;
}

// In a widget 461 pixels wide each pixel is 5 Hz, so x = 100 gives 700 Hz and XOfFrequency(700)
// gives 100 again. Positions outside the widget are held to LowHz or HighHz; the width test avoids
// dividing by zero.
double WaterfallView::FrequencyAt(int x) const {
    const double share = width() <= 1 ? 0 : static_cast<double>(x) / (width() - 1);
    return LowHz + std::clamp(share, 0.0, 1.0) * (HighHz - LowHz);
}

int WaterfallView::XOfFrequency(double hz) const {
    // Not clamped: a frequency outside the range lands outside the widget, where its line is
    // clipped instead of sticking to the edge.
    return static_cast<int>(std::lround((hz - LowHz) / (HighHz - LowHz) * (width() - 1)));
}

void WaterfallView::RebuildImage() {
    const int rows = static_cast<int>(m_picture.rows.size());
    // Without rows the image stays null, which paintEvent takes as nothing to draw.
    m_image = QImage();
    if (rows > 0) {
        m_image =
            QImage(static_cast<int>(m_picture.rows.front().size()), rows, QImage::Format_RGB32);
        for (int row = 0; row < rows; ++row) {
            PaintRow(row, m_picture.rows[static_cast<std::size_t>(row)]);
        }
    }
    update();
}

void WaterfallView::PaintRow(int imageRow, const std::vector<std::uint8_t>& levels) {
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(imageRow));
    const int bins = std::min<int>(m_image.width(), static_cast<int>(levels.size()));
    // Each row against its own middle level: the noise looks the same whatever the gain, and
    // the keyed tone stands out of it.
    std::vector<std::uint8_t> sorted(levels.begin(), levels.end());
    // Only the middle element has to be in its place, so this does less work than a full sort. It
    // reorders its range, hence the copy.
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float middle = PassPicture::LevelDb(sorted[sorted.size() / 2]);
    for (int bin = 0; bin < bins; ++bin) {
        const float db = PassPicture::LevelDb(levels[static_cast<std::size_t>(bin)]);
        // The 5 dB offset keeps the noise just above black: the middle level gets 5 / 40 = 0.125,
        // 5 dB below it is darkest, and 35 dB above it is already white.
        line[bin] = Brightness((db - middle + 5) / ShownRangeDb);
    }
}

void WaterfallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Brightness(0));
    const int rows = static_cast<int>(m_picture.rows.size());
    // Past this point front(), back() and the divisions by binHz are valid. An empty picture shows
    // neither the pinned line nor the scale.
    if (m_image.isNull() || rows == 0 || m_picture.binHz <= 0) {
        return;
    }
    // The image's bins start at 0 Hz; the widget shows LowHz to HighHz of them. A live
    // picture fills from the top and scrolls once a minute is shown.
    const double binHz = m_picture.binHz;
    const double shownRows = m_live ? LiveRows : rows;
    const double rowHeight = height() / shownRows;
    // The source stops at the last row filled. With 150 live rows in a widget 300 pixels high, a
    // row is half a pixel and the picture takes the top 75.
    const QRectF source(LowHz / binHz, 0, (HighHz - LowHz) / binHz, rows);
    painter.drawImage(QRectF(0, 0, width(), rows * rowHeight), m_image, source);

    const double first = m_picture.rowSeconds.front();
    const double last = m_picture.rowSeconds.back();
    // A single row has no time span; the small minimum avoids dividing by zero.
    const double span = std::max(last - first, 1e-6);
    const auto yOf = [&](double seconds) {
        // The half puts a point in the middle of its row. Rows are taken as evenly spaced in time
        // between the first and the last.
        return ((seconds - first) / span * (rows - 1) + 0.5) * rowHeight;
    };

    // The track runs either side of the tone, so the tone itself stays in sight.
    constexpr double TrackSideHz = 25;
    for (const double side : {-TrackSideHz, TrackSideHz}) {
        QPainterPath track;
        bool drawing = false;
        for (const audio::TonePoint& point : m_picture.track) {
            // Such a point breaks the line, so no stroke bridges a stretch without a tone. A live
            // point newer than the last row appears once a row has caught up with it.
            if (!point.acquired || point.seconds < first || point.seconds > last) {
                drawing = false;
                continue;
            }
            const QPointF at(XOfFrequency(point.toneHz + side), yOf(point.seconds));
            if (drawing) {
                track.lineTo(at);
            } else {
                track.moveTo(at);
                drawing = true;
            }
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(TrackColour, 1.5));
        painter.drawPath(track);
    }
    if (const auto tone = CurrentTone()) {
        // The tone followed now, marked at the edge where the newest row is.
        const int x = XOfFrequency(*tone);
        const double y = m_live ? yOf(last) : height() - 1;
        painter.setPen(QPen(TrackColour, 2));
        painter.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
        painter.drawLine(QPointF(x, y - 6), QPointF(x, y + 6));
    }
    if (m_pinnedHz) {
        const int x = XOfFrequency(*m_pinnedHz);
        painter.setPen(QPen(PinnedColour, 1, Qt::DashLine));
        painter.drawLine(x, 0, x, height());
    }
    PaintScale(painter);
}

void WaterfallView::PaintScale(QPainter& painter) const {
    // Every 500 Hz along the top, where a receiver's dial would show them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(230, 230, 230));
    const QFontMetrics metrics(font());
    // Marks 500 to 2000; HighHz itself is left out, as its label would fall beyond the right edge.
    for (int hz = 500; hz < HighHz; hz += 500) {
        const int x = XOfFrequency(hz);
        painter.drawLine(x, 0, x, 4);
        const QString label = tr("%1 Hz").arg(hz);
        painter.drawText(x + 3, metrics.ascent() + 1, label);
    }
}

void WaterfallView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only reports the choice, in whole Hz. The pinned line moves when SetPinnedTone is
        // called.
        emit toneChosen(std::round(FrequencyAt(event->position().toPoint().x())));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace kelma::ui
