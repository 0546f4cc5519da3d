// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "provisional_text.h"

#include "session/listening.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace kelma::ui {

namespace {

/// Half way between the box's text and its background: greyed on any background the box has,
/// also a fixed light one under a dark desktop theme, where the theme's own placeholder grey
/// would be light on light.
QColor Greyed(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor::fromRgbF((text.redF() + base.redF()) / 2, (text.greenF() + base.greenF()) / 2,
                            (text.blueF() + base.blueF()) / 2);
}

}  // namespace

ProvisionalText::ProvisionalText(QPlainTextEdit* box, Listening* listening)
    : QWidget(box->viewport()), m_box(box) {
    setObjectName(QStringLiteral("ProvisionalText"));
    // Clicks, drops, hovers and keys all go to the box beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    Cover();
    box->viewport()->installEventFilter(this);
    connect(box, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) {
            Cover();
        }
        update();
    });
    connect(listening, &Listening::provisionalHeard, this, &ProvisionalText::Show);
    // The line's own reading takes its place; a listening stopped hears no more of it.
    connect(listening, &Listening::lineHeard, this,
            [this](const audio::TranscribedLine& /*line*/, bool timed) {
                // An earlier listening's line, read out after Stop, is not the one showing.
                if (timed) {
                    Show({});
                }
            });
    connect(listening, &Listening::stoppedListening, this, [this] { Show({}); });
}

void ProvisionalText::Show(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setVisible(!m_text.isEmpty());
    update();
}

QRect ProvisionalText::ShownRect() const {
    if (m_text.isEmpty()) {
        return {};
    }
    QTextLayout layout;
    const QPointF origin = Lay(layout);
    return layout.boundingRect().translated(origin).toAlignedRect();
}

QPointF ProvisionalText::Lay(QTextLayout& layout) const {
    const QTextDocument* document = m_box->document();
    const QTextBlock last = document->lastBlock();
    QTextCursor end(document->lastBlock());
    const QRect lineStart = m_box->cursorRect(end);
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect textEnd = m_box->cursorRect(end);
    const bool onEmptyLine = last.length() == 1;
    const QPointF origin(lineStart.left(),
                         onEmptyLine ? textEnd.top() : textEnd.top() + textEnd.height());

    layout.setText(m_text);
    layout.setFont(m_box->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = m_box->viewport()->width() - origin.x() - document->documentMargin();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(std::max<qreal>(1, width));
        row.setPosition(QPointF(0, height));
        height += row.height();
    }
    layout.endLayout();
    return origin;
}

void ProvisionalText::paintEvent(QPaintEvent* /*event*/) {
    QTextLayout layout;
    const QPointF origin = Lay(layout);
    QPainter painter(this);
    painter.setPen(Greyed(m_box->palette()));
    layout.draw(&painter, origin);
}

bool ProvisionalText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box->viewport() && event->type() == QEvent::Resize) {
        Cover();
    }
    return QWidget::eventFilter(watched, event);
}

void ProvisionalText::Cover() {
    setGeometry(m_box->viewport()->rect());
    raise();
}

}  // namespace kelma::ui
