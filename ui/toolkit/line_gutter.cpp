// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_gutter.h"

#include "guttered_text_edit.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace kelma::ui {

namespace {

// Draws marks beside the lines of a text box and answers tool tips, pointer moves and clicks
// there. No line positions are kept: the handlers ask the edit for VisibleLines afresh, and LineAt
// finds the line at a height. Marks and tool tips come from two callbacks, either of which may be
// unset.
constexpr int Padding = 4;

const QColor WarningText(150, 80, 0);
const QColor HintText(120, 120, 120);

}  // namespace

LineGutter::LineGutter(GutteredTextEdit* edit) : QWidget(edit), m_edit(edit) {
    // Without tracking, Qt reports moves only while a button is held, and the pointer shape would
    // not follow hovering.
    setMouseTracking(true);
}

// Measures in bold because the current line's mark is drawn so. Of the 12 pixels added, painting
// uses 4 at each side, which leaves 4 spare.
int LineGutter::NeededWidth() const {
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(QStringLiteral("#100")) + 3 * Padding;
}

QString LineGutter::ToolTipAt(const QPoint& point) const {
    const QList<VisibleLine> lines = m_edit->VisibleLines();
    const VisibleLine* line = LineAt(lines, point.y());
    return line != nullptr && m_toolTipOf ? m_toolTipOf(*line) : QString();
}

bool LineGutter::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}

void LineGutter::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!m_markOf) {
        return;
    }
    const QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);
    for (const VisibleLine& line : m_edit->VisibleLines()) {
        // Tests the first row, where the mark stands: a wrapped line with top -40 and rowHeight 16
        // is skipped even if its lower rows show.
        if (line.top + line.rowHeight < event->rect().top()) {
            continue;
        }
        const GutterMark mark = m_markOf(line);
        if (mark.text.isEmpty()) {
            continue;
        }
        const QRect row(0, line.top, width(), line.rowHeight);
        QColor text = palette().color(QPalette::WindowText);
        // Undoes the bold a current line before this one may have set.
        painter.setFont(plain);
        switch (mark.look) {
            case GutterMark::Look::Current:
                painter.fillRect(row.adjusted(1, 0, -1, 0), palette().color(QPalette::Highlight));
                text = palette().color(QPalette::HighlightedText);
                painter.setFont(bold);
                break;
            case GutterMark::Look::Warning:
                text = WarningText;
                break;
            case GutterMark::Look::Hint:
                text = HintText;
                break;
            case GutterMark::Look::Plain:
                break;
        }
        painter.setPen(text);
        painter.drawText(row.adjusted(Padding, 0, -Padding, 0), Qt::AlignRight | Qt::AlignVCenter,
                         mark.text);
    }
}

void LineGutter::mouseMoveEvent(QMouseEvent* event) {
    const QList<VisibleLine> lines = m_edit->VisibleLines();
    const VisibleLine* line = LineAt(lines, qRound(event->position().y()));
    // The order matters: calling an unset std::function throws.
    const bool clickable = line != nullptr && m_markOf && m_markOf(*line).clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void LineGutter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QList<VisibleLine> lines = m_edit->VisibleLines();
    if (const VisibleLine* line = LineAt(lines, qRound(event->position().y()))) {
        emit lineClicked(line->number);
    }
}

// The lower edge is excluded, so top 20 and height 16 match 20 to 35. The result points into
// `lines`, so callers keep the list in a variable while they use it.
const VisibleLine* LineGutter::LineAt(const QList<VisibleLine>& lines, int y) const {
    for (const VisibleLine& line : lines) {
        if (y >= line.top && y < line.top + line.height) {
            return &line;
        }
    }
    return nullptr;
}

}  // namespace kelma::ui
