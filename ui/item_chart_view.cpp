// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "item_chart_view.h"

#include "axis_range.h"
#include "file_dialog_places.h"
#include "fileoutput/whole_file_writer.h"
#include "frame_readout.h"

#include <QActionGroup>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSvgGenerator>
#include <QTimeZone>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelma::ui {

namespace {

// The chart keeps a light face of its own under every desktop theme: it was always drawn
// light, and a saved picture should look the same whatever desktop made it.
const QColor ChartFace(Qt::white);
const QColor ChartInk(40, 40, 40);
const QColor StatisticsInk(80, 80, 80);
const QColor GridLine(220, 220, 220);

void KeepLightFace(QValueAxis* axis) {
    axis->setLabelsColor(ChartInk);
    axis->setLinePenColor(ChartInk);
    axis->setGridLineColor(GridLine);
}

/// Ticks every 1, 2, 5, 10, ... frames, so that labels never crowd the axis.
double FrameTickInterval(qsizetype frameCount) {
    constexpr double MaxLabels = 20;
    for (const double interval : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        if (static_cast<double>(frameCount) / interval <= MaxLabels) {
            return interval;
        }
    }
    return 50.0;
}

QString PngFilter() {
    return ItemChartView::tr("PNG image (*.png)");
}

QString SvgFilter() {
    return ItemChartView::tr("SVG image (*.svg)");
}

QString SuffixOfFilter(const QString& filter) {
    return filter == SvgFilter() ? QStringLiteral("svg") : QStringLiteral("png");
}

}  // namespace

ItemChartView::ItemChartView(QWidget* parent)
    : QWidget(parent),
      m_view(new QChartView(this)),
      m_chart(new QChart()),
      m_series(new QLineSeries(m_chart)),
      m_xAxis(new QValueAxis(m_chart)),
      m_yAxis(new QValueAxis(m_chart)),
      m_secondsAxis(new QValueAxis(this)),
      m_clockAxis(new QDateTimeAxis(this)),
      m_utcAxis(new QCategoryAxis(this)),
      m_shownXAxis(m_xAxis),
      m_statistics(new QLabel(m_view)) {
    m_series->setPointsVisible(true);
    m_series->setMarkerSize(6);
    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->setBackgroundBrush(ChartFace);
    m_chart->setLocalizeNumbers(true);

    // Qt draws nothing for "%d" when it localizes numbers.
    m_xAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_xAxis->setTickType(QValueAxis::TicksDynamic);
    m_xAxis->setTickAnchor(1);
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_series->attachAxis(m_xAxis);
    m_series->attachAxis(m_yAxis);
    KeepLightFace(m_xAxis);
    KeepLightFace(m_yAxis);
    m_xAxis->hide();
    m_yAxis->hide();
    // Time runs along the bottom instead of the frame numbers when the user asks for it.
    m_secondsAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_secondsAxis->setTitleText(tr("seconds into the pass"));
    m_clockAxis->setFormat(QStringLiteral("HH:mm:ss"));
    // A date-time axis reads its times in the local zone; the UTC ticks carry their own labels.
    m_utcAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_utcAxis->setTitleText(tr("UTC"));
    // They join the chart only while shown, in place of the frame axis.
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_secondsAxis), static_cast<QAbstractAxis*>(m_clockAxis),
          static_cast<QAbstractAxis*>(m_utcAxis)}) {
        axis->setLabelsColor(ChartInk);
        axis->setLinePenColor(ChartInk);
        axis->setGridLineColor(GridLine);
        axis->setTitleBrush(ChartInk);
    }

    // The view comes with a chart of its own, which it lets go of rather than deletes.
    const std::unique_ptr<QChart> standardChart(m_view->chart());
    m_view->setChart(m_chart);
    // The window opens files dropped anywhere on it; the plot would take and ignore them.
    m_view->setAcceptDrops(false);
    m_view->viewport()->setAcceptDrops(false);
    m_view->setRenderHint(QPainter::Antialiasing);
    // Partial updates leave ghosts of replaced markers behind.
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_series, &QLineSeries::hovered, this, &ItemChartView::OnHovered);

    m_statistics->setObjectName(QStringLiteral("ChartStatistics"));
    m_statistics->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_statistics->palette();
    palette.setColor(QPalette::WindowText, StatisticsInk);
    m_statistics->setPalette(palette);
}

void ItemChartView::SetStatistics(const QString& text) {
    if (text == m_statistics->text()) {
        return;  // the usual case while typing, which need not lay the label out again
    }
    m_statistics->setText(text);
    PlaceStatistics();
}

void ItemChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceStatistics();
}

void ItemChartView::PlaceStatistics() {
    // Top right, above the plot, where no marker can hide it.
    constexpr int Margin = 6;
    m_statistics->adjustSize();
    m_statistics->move(m_view->width() - m_statistics->width() - Margin, Margin / 2);
}

QFont ItemChartView::CaptionFont() const {
    // As the window shows the caption: in the font of the group box around the chart.
    QFont font = parentWidget() != nullptr ? parentWidget()->font() : this->font();
    font.setBold(true);
    return font;
}

int ItemChartView::CaptionHeight() const {
    constexpr int Padding = 8;
    return QFontMetrics(CaptionFont()).height() + Padding;
}

QSize ItemChartView::ImageSize() const {
    return m_view->size() + QSize(0, CaptionHeight());
}

void ItemChartView::RenderImage(QPainter& painter) const {
    const QRect captionBand(0, 0, m_view->width(), CaptionHeight());
    painter.fillRect(QRect(QPoint(0, 0), ImageSize()), ChartFace);
    painter.setFont(CaptionFont());
    painter.setPen(ChartInk);
    painter.drawText(captionBand, Qt::AlignCenter, m_caption);
    // The statistics line is a child of the view and comes along with it.
    m_view->QWidget::render(&painter, QPoint(0, captionBand.height()));
}

std::optional<QString> ItemChartView::SaveImage(const QString& path) const {
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&image);
        svg.setSize(ImageSize());
        svg.setViewBox(QRect(QPoint(0, 0), ImageSize()));
        svg.setTitle(m_caption);
        svg.setDescription(m_statistics->text());
        QPainter painter(&svg);
        RenderImage(painter);
    } else {
        // As sharp as the screen shows it.
        const qreal ratio = devicePixelRatioF();
        QImage picture(ImageSize() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            RenderImage(painter);
        }
        // Also as text, for image viewers and search tools that read PNG text chunks.
        picture.setText(QStringLiteral("Title"), m_caption);
        picture.setText(QStringLiteral("Description"), m_statistics->text());
        if (!picture.save(&image, "PNG")) {
            return tr("The picture could not be made");
        }
    }
    if (const auto problem = WriteWholeFile(path, image.data())) {
        return problem->reason;
    }
    return std::nullopt;
}

void ItemChartView::CopyToClipboard() const {
    QGuiApplication::clipboard()->setPixmap(m_view->grab());
}

void ItemChartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("Save Chart as Image…"), this, &ItemChartView::SaveImageCommand);
    menu.addAction(tr("Copy Chart"), this, &ItemChartView::CopyToClipboard);
    menu.addSeparator();
    auto* axes = new QActionGroup(&menu);
    QAction* frames =
        menu.addAction(tr("Against Frame Number"), this, [this] { SetAxis(Axis::FrameNumber); });
    frames->setObjectName(QStringLiteral("ChartAgainstFrames"));
    QAction* time = menu.addAction(m_clockStart ? tr("Against Clock Time") : tr("Against Time"),
                                   this, [this] { SetAxis(Axis::Time); });
    time->setObjectName(QStringLiteral("ChartAgainstTime"));
    QList<QAction*> choices{frames, time};
    // Offered only where every frame has its UTC time: text typed in has none.
    if (CanShowUtc()) {
        QAction* utc = menu.addAction(tr("UTC"), this, [this] { SetAxis(Axis::Utc); });
        utc->setObjectName(QStringLiteral("ChartAgainstUtc"));
        choices.append(utc);
    }
    for (QAction* action : choices) {
        action->setCheckable(true);
        axes->addAction(action);
    }
    // Only frames from a recording or from listening have a time.
    time->setEnabled(CanShowTime());
    (UtcShown() ? choices.back() : TimeShown() ? time : frames)->setChecked(true);
    menu.exec(event->globalPos());
}

void ItemChartView::SetTimes(const QList<std::optional<double>>& seconds,
                             const std::optional<QDateTime>& clockStart) {
    if (seconds == m_seconds && clockStart == m_clockStart) {
        return;
    }
    m_seconds = seconds;
    m_clockStart = clockStart;
    m_hoverText.clear();
    Replot();
}

void ItemChartView::SetUtcTimes(const QList<std::optional<qint64>>& utc) {
    if (utc == m_utc) {
        return;
    }
    m_utc = utc;
    m_hoverText.clear();
    Replot();
}

void ItemChartView::SetAxis(Axis axis) {
    if (axis != m_axis) {
        m_axis = axis;
        Replot();
    }
}

bool ItemChartView::CanShowTime() const {
    return !m_points.isEmpty() && m_seconds.size() == m_points.size() &&
           std::all_of(m_seconds.begin(), m_seconds.end(),
                       [](const std::optional<double>& time) { return time.has_value(); });
}

bool ItemChartView::CanShowUtc() const {
    return !m_points.isEmpty() && m_utc.size() == m_points.size() &&
           std::all_of(m_utc.begin(), m_utc.end(),
                       [](const std::optional<qint64>& time) { return time.has_value(); });
}

QStringList ItemChartView::UtcAxisLabels() const {
    return UtcShown() ? m_utcAxis->categoriesLabels() : QStringList();
}

double ItemChartView::XOf(qsizetype index) const {
    if (UtcShown()) {
        return static_cast<double>(*m_utc[index]);
    }
    if (!TimeShown()) {
        return static_cast<double>(index + 1);
    }
    const double seconds = *m_seconds[index];
    if (m_clockStart) {
        return static_cast<double>(m_clockStart->toMSecsSinceEpoch()) + seconds * 1000;
    }
    return seconds;
}

QList<QPointF> ItemChartView::PlottedPoints() const {
    return m_series->points();
}

void ItemChartView::UseXAxis(QAbstractAxis* axis) {
    if (axis != m_shownXAxis) {
        m_series->detachAxis(m_shownXAxis);
        m_chart->removeAxis(m_shownXAxis);
        // The chart gives a removed axis back without a parent.
        m_shownXAxis->setParent(this);
        m_chart->addAxis(axis, Qt::AlignBottom);
        m_series->attachAxis(axis);
        m_shownXAxis = axis;
    }
    axis->setVisible(!m_points.isEmpty());
}

void ItemChartView::Replot() {
    QList<QPointF> xy;
    xy.reserve(m_points.size());
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        xy.append({XOf(i), m_points[i].value});
    }
    m_series->replace(xy);
    const auto count = m_points.size();
    if (UtcShown()) {
        PlotUtc();
        return;
    }
    if (!TimeShown()) {
        UseXAxis(m_xAxis);
        // Half a frame either side keeps the first and last markers clear of the plot's edge.
        m_xAxis->setRange(0.5, static_cast<double>(count) + 0.5);
        m_xAxis->setTickInterval(FrameTickInterval(count));
        return;
    }
    const double first = XOf(0);
    const double last = XOf(count - 1);
    // A twentieth of the span either side, and some room for a single frame.
    const double pad = std::max((last - first) / 20, m_clockStart ? 5000.0 : 5.0);
    if (m_clockStart) {
        UseXAxis(m_clockAxis);
        m_clockAxis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first - pad)),
                              QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last + pad)));
        m_clockAxis->setTickCount(6);
        return;
    }
    UseXAxis(m_secondsAxis);
    const AxisRange range = NiceAxisRange(std::max(0.0, first - pad), last + pad);
    m_secondsAxis->setRange(range.min, range.max);
    m_secondsAxis->setTickCount(range.tickCount);
}

void ItemChartView::PlotUtc() {
    const double first = XOf(0);
    const double last = XOf(m_points.size() - 1);
    const double pad = std::max((last - first) / 20, 5000.0);
    const double low = first - pad;
    const double high = last + pad;
    for (const QString& label : m_utcAxis->categoriesLabels()) {
        m_utcAxis->remove(label);
    }
    // Each category ends at its tick, where its label stands; the first starts before it.
    m_utcAxis->setStartValue(low - 1);
    for (const UtcTick& tick : UtcTicks(low, high)) {
        m_utcAxis->append(tick.label, tick.at);
    }
    UseXAxis(m_utcAxis);
    m_utcAxis->setRange(low, high);
}

void ItemChartView::SaveImageCommand() {
    QFileDialog dialog(this, tr("Save Chart as Image"), QString(),
                       PngFilter() + QStringLiteral(";;") + SvgFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(SuffixOfFilter(PngFilter()));
    // So that the dialog's own question about replacing a file asks about the right name.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOfFilter(filter)); });
    PlaceDialog(dialog, FileKind::ChartImage, m_imageNameSource);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    QString path = dialog.selectedFiles().front();
    RememberFolder(FileKind::ChartImage, path);
    // Some desktops' own dialogs ignore the default suffix.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + SuffixOfFilter(dialog.selectedNameFilter());
    }
    if (const auto reason = SaveImage(path)) {
        QMessageBox::warning(this, tr("Save Chart as Image"),
                             tr("The chart could not be saved as %1:\n%2")
                                 .arg(QDir::toNativeSeparators(path), *reason));
    }
}

void ItemChartView::SetPoints(const QList<ChartPoint>& points, const QString& unit,
                              bool wholeNumbers) {
    // The locale can change while the program runs; the axes' numbers follow it.
    if (m_chart->locale() != QLocale()) {
        m_chart->setLocale(QLocale());
    }
    // Most keystrokes in the paste box leave the frames as they were; laying out the axes
    // again would cost more than the whole decode.
    if (points == m_points && unit == m_unit && wholeNumbers == m_wholeNumbers &&
        m_xAxis->isVisible() == !points.isEmpty()) {
        return;
    }
    m_points = points;
    m_unit = unit;
    m_wholeNumbers = wholeNumbers;
    m_hoverText.clear();
    double low = 0;
    double high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double value = points[i].value;
        low = i == 0 ? value : std::min(low, value);
        high = i == 0 ? value : std::max(high, value);
    }
    SetValueAxis(low, high, wholeNumbers);
    // The times that went with the earlier points are not these points' times.
    if (m_seconds.size() != points.size()) {
        m_seconds.clear();
    }
    Replot();
    m_yAxis->setVisible(!points.isEmpty());
}

void ItemChartView::SetValueAxis(double low, double high, bool wholeNumbers) {
    // One call with the final range: Qt's applyNiceNumbers() would set it twice, and each
    // change lays the axis out again.
    const AxisRange range = NiceAxisRange(low, high);
    if (!wholeNumbers) {
        m_yAxis->setTickType(QValueAxis::TicksFixed);
        m_yAxis->setLabelFormat(QString());
        m_yAxis->setRange(range.min, range.max);
        m_yAxis->setTickCount(range.tickCount);
        return;
    }
    // A flag is 0 or 1 and a mode 0 to 15: ticks between them would name values that never
    // occur.
    const double step =
        std::max(1.0, std::round((range.max - range.min) / std::max(1, range.tickCount - 1)));
    constexpr double Pad = 0.5;
    m_yAxis->setTickType(QValueAxis::TicksDynamic);
    m_yAxis->setTickAnchor(0);
    m_yAxis->setTickInterval(step);
    m_yAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_yAxis->setRange(std::floor(low) - Pad, std::ceil(high) + Pad);
}

void ItemChartView::OnHovered(const QPointF& point, bool entered) {
    if (!entered || m_points.isEmpty()) {
        m_hoverText.clear();
        QToolTip::hideText();
        return;
    }
    // The series reports the spot on its line; the nearest frame is the point meant.
    qsizetype index = 0;
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        if (std::abs(XOf(i) - point.x()) < std::abs(XOf(index) - point.x())) {
            index = i;
        }
    }
    m_hoverText = HoverText(index);
    QToolTip::showText(QCursor::pos(), m_hoverText, this);
}

QString ItemChartView::HoverText(qsizetype index) const {
    const ChartPoint& point = m_points[index];
    // Rounded as the readout rounds, so both show the same value for one point.
    QString value = FormatTwoDecimals(point.value, QLocale());
    if (!m_unit.isEmpty()) {
        value += QLatin1Char(' ') + m_unit;
    }
    if (index >= m_seconds.size() || !m_seconds[index]) {
        return tr("Frame %1: %2").arg(point.label, value);
    }
    if (UtcShown()) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(*m_utc[index], QTimeZone::utc());
        return tr("Frame %1 at %2 UTC: %3")
            .arg(point.label, utc.toString(QStringLiteral("HH:mm:ss")), value);
    }
    // Both ways of placing the frame, whichever the axis shows.
    const double seconds = *m_seconds[index];
    const QString when =
        m_clockStart
            ? QLocale().toString(m_clockStart->addMSecs(std::llround(seconds * 1000)).time(),
                                 QStringLiteral("HH:mm:ss"))
            : tr("%1 s").arg(FormatTwoDecimals(seconds, QLocale()));
    return tr("Frame %1 at %2: %3").arg(point.label, when, value);
}

bool ItemChartView::event(QEvent* event) {
    // The pointer resting on a point asks for a tool tip; the point's text answers it, and
    // the chart's own tool tip only where no point is.
    if (event->type() == QEvent::ToolTip && !m_hoverText.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_hoverText, this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kelma::ui
