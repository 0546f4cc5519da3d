// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "change_filtered_text_edit.h"
#include "line_gutter.h"

#include <QList>

#include <optional>
#include <vector>

class QMenu;

namespace kelma::ui {

/// The paste box with a `LineGutter` in its left margin, and the lines as a decode run
/// counts them: besides the box's own line breaks, a line separator (Shift+Enter) ends a
/// line too.
class GutteredTextEdit : public ChangeFilteredTextEdit {
    Q_OBJECT

  public:
    /// `lines` as for `ChangeFilteredTextEdit`.
    explicit GutteredTextEdit(IncrementalTextDecoder& lines, QWidget* parent = nullptr);

    LineGutter* Gutter() const { return m_gutter; }

    /// The lines on screen, top to bottom.
    QList<VisibleLine> VisibleLines() const;

    /// The line that holds document position `position`.
    VisibleLine LineAtPosition(int position) const;

    /// The line numbered `number` (1-based, as a decode run counts), or none with that number.
    std::optional<VisibleLine> LineByNumber(int number) const;

    /// The text of a line, as the box holds it.
    QString LineText(const VisibleLine& line) const;

  signals:
    /// The context menu for `point` (viewport coordinates) is about to open; whoever listens
    /// may add to it.
    void contextMenuOpening(QMenu* menu, const QPoint& point);
    /// What is on screen moved or changed: marks drawn over the lines need redoing.
    void viewChanged();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void PlaceGutter();
    /// The decode-run number of the first line of `block`.
    int FirstLineNumber(const QTextBlock& block) const;
    /// The starts, within `block`, of the lines it holds.
    QList<int> LineStarts(const QTextBlock& block) const;

    LineGutter* m_gutter;
    /// With line separators: the line number of each block's first line, up to where asked.
    /// Without, which is nearly always, a block is one line and its number its block's.
    mutable std::vector<int> m_firstLines;
};

}  // namespace kelma::ui
