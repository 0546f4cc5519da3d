// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "guttered_text_edit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace kelma::ui {

// Seats a gutter in the left margin of a text box and works out the lines it stands beside.
// LineStarts cuts a block into lines, FirstLineNumber adds up those counts, and the lookups by
// screen, position and number rest on both. The sums stay in m_firstLines, filled as far as a
// lookup needs and emptied when the document's contents change. Scrolling and resizing raise
// viewChanged, while the gutter's own handlers call back into VisibleLines.
GutteredTextEdit::GutteredTextEdit(IncrementalTextDecoder& lines, QWidget* parent)
    : ChangeFilteredTextEdit(lines, parent), m_gutter(new LineGutter(this)) {
    m_gutter->setObjectName(QStringLiteral("LineGutter"));
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_firstLines.clear(); });
    // The gutter is a handful of marks: drawing it whole costs less than working out which.
    connect(this, &QPlainTextEdit::updateRequest, m_gutter, [this] { m_gutter->update(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GutteredTextEdit::viewChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GutteredTextEdit::viewChanged);
    PlaceGutter();
}

// Looks the number up once, for the first visible block, then counts on by one per line. A first
// block partly scrolled off is still taken from its start, so a line's top can be negative.
QList<VisibleLine> GutteredTextEdit::VisibleLines() const {
    QList<VisibleLine> lines;
    if (document()->isEmpty()) {
        return lines;  // an empty text has no line at all
    }
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    int number = FirstLineNumber(block);
    for (; block.isValid(); block = block.next()) {
        const QRectF geometry = blockBoundingGeometry(block).translated(offset);
        if (geometry.top() > bottom) {
            break;
        }
        const QList<int> starts = LineStarts(block);
        const QTextLayout* layout = block.layout();
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const int start = starts[i];
            // Leaves out the separator, or the block's end, which length() counts. For "ab", a
            // separator and "cde", the starts are 0 and 3 and length() is 7: the lines end at 2
            // and 6.
            const int end = i + 1 < starts.size() ? starts[i + 1] - 1 : block.length() - 1;
            const QTextLine row = layout->lineForTextPosition(start);
            const qreal top = geometry.top() + (row.isValid() ? row.y() : 0);
            qreal lineBottom = geometry.bottom();
            if (i + 1 < starts.size()) {
                const QTextLine nextRow = layout->lineForTextPosition(starts[i + 1]);
                // A line reaches down to the next one's first row, so the rows it wraps onto count
                // in its height.
                lineBottom = nextRow.isValid() ? geometry.top() + nextRow.y() : lineBottom;
            }
            VisibleLine line;
            line.number = number++;
            line.position = block.position() + start;
            line.length = end - start;
            line.top = qRound(top);
            line.height = qRound(lineBottom - top);
            line.rowHeight = row.isValid() ? qRound(row.height()) : line.height;
            lines.append(line);
        }
    }
    return lines;
}

// Fills in number, position and length; the screen fields stay 0. A separator belongs to the line
// it ends: with starts 0 and 3, position 2 is in the first line.
VisibleLine GutteredTextEdit::LineAtPosition(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const QList<int> starts = LineStarts(block);
    const int inBlock = position - block.position();
    qsizetype index = 0;
    while (index + 1 < starts.size() && starts[index + 1] <= inBlock) {
        ++index;
    }
    VisibleLine line;
    line.number = FirstLineNumber(block) + static_cast<int>(index);
    line.position = block.position() + starts[index];
    const int end = index + 1 < starts.size() ? starts[index + 1] - 1 : block.length() - 1;
    line.length = end - starts[index];
    return line;
}

std::optional<VisibleLine> GutteredTextEdit::LineByNumber(int number) const {
    QTextBlock block = document()->findBlockByNumber(number - 1);
    if (MayHoldLineSeparators()) {
        // Blocks before it hold one line or more: it is at most as far in as its number.
        while (block.isValid() && FirstLineNumber(block) > number) {
            block = block.previous();
        }
        if (!block.isValid()) {
            block = document()->lastBlock();
            while (block.isValid() && FirstLineNumber(block) > number) {
                block = block.previous();
            }
        }
    }
    if (!block.isValid() || number < 1) {
        return std::nullopt;
    }
    const QList<int> starts = LineStarts(block);
    const int index = number - FirstLineNumber(block);
    if (index >= starts.size()) {
        return std::nullopt;
    }
    return LineAtPosition(block.position() + starts[index]);
}

QString GutteredTextEdit::LineText(const VisibleLine& line) const {
    QTextCursor cursor(document());
    cursor.setPosition(line.position);
    cursor.setPosition(line.position + line.length, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void GutteredTextEdit::changeEvent(QEvent* event) {
    ChangeFilteredTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        PlaceGutter();
    }
}

void GutteredTextEdit::resizeEvent(QResizeEvent* event) {
    ChangeFilteredTextEdit::resizeEvent(event);
    PlaceGutter();
    emit viewChanged();
}

void GutteredTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    // As the box's own menu does, with the position in the document's coordinates.
    QMenu* menu = createStandardContextMenu(event->pos() - contentOffset().toPoint());
    menu->setObjectName(QStringLiteral("PasteBoxMenu"));
    // popup() returns at once and nothing here keeps the menu, so it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit contextMenuOpening(menu, event->pos());
    menu->popup(event->globalPos());
}

// Margin and gutter take the same width, so the text begins where the gutter ends. The top margin
// stays 0, so that viewport heights from VisibleLines hold in the gutter too.
void GutteredTextEdit::PlaceGutter() {
    const int width = m_gutter->NeededWidth();
    setViewportMargins(width, 0, 0, 0);
    const QRect contents = contentsRect();
    m_gutter->setGeometry(contents.left(), contents.top(), width, contents.height());
}

// Each entry is the one before plus that block's line count, so the list grows in block order.
// Blocks of 3, 1 and 2 lines give 1, 4 and 5.
int GutteredTextEdit::FirstLineNumber(const QTextBlock& block) const {
    if (!MayHoldLineSeparators()) {
        return block.blockNumber() + 1;
    }
    const auto wanted = static_cast<std::size_t>(block.blockNumber());
    if (m_firstLines.empty()) {
        m_firstLines.push_back(1);
    }
    QTextBlock counted = document()->findBlockByNumber(static_cast<int>(m_firstLines.size()) - 1);
    while (m_firstLines.size() <= wanted) {
        m_firstLines.push_back(m_firstLines.back() + static_cast<int>(LineStarts(counted).size()));
        counted = counted.next();
    }
    return m_firstLines[wanted];
}

// Holds at least the 0, so callers read the first entry unchecked. A separator ending the block
// adds an empty last line.
QList<int> GutteredTextEdit::LineStarts(const QTextBlock& block) const {
    QList<int> starts{0};
    if (MayHoldLineSeparators()) {
        const QString text = block.text();
        for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
             at = text.indexOf(QChar::LineSeparator, at + 1)) {
            starts.append(static_cast<int>(at) + 1);
        }
    }
    return starts;
}

}  // namespace kelma::ui
