// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace kelma::ui {

class GutteredTextEdit;

/// A line of the text as a decode run counts lines, where the box shows it.
struct VisibleLine {
    int number = 0;     ///< 1-based, as a decode run numbers the line
    int position = 0;   ///< of its first character in the document
    int length = 0;     ///< characters, the line end not counted
    int top = 0;        ///< in the gutter's coordinates
    int height = 0;     ///< all its rows, when a long line wraps
    int rowHeight = 0;  ///< its first row, where the mark stands
};

/// What the gutter shows beside one line.
struct GutterMark {
    enum class Look { Plain, Current, Warning, Hint };
    QString text;
    Look look = Look::Plain;
    bool clickable = false;  ///< a click on it does something: the pointer says so
};

/// The strip beside the lines of a text box, as code editors show line numbers: one mark per
/// line, a tool tip per line, and a click on a line told. What a line's mark and tool tip
/// say is up to whoever fills them in; only the lines on screen are ever asked for.
class LineGutter : public QWidget {
    Q_OBJECT

  public:
    using MarkSource = std::function<GutterMark(const VisibleLine&)>;
    using ToolTipSource = std::function<QString(const VisibleLine&)>;

    explicit LineGutter(GutteredTextEdit* edit);

    void SetMarkSource(MarkSource source) { m_markOf = std::move(source); }
    void SetToolTipSource(ToolTipSource source) { m_toolTipOf = std::move(source); }

    /// The width the gutter needs for marks up to "#100".
    int NeededWidth() const;

    /// The tool tip of the line at `point`, in the gutter's coordinates; empty for none.
    QString ToolTipAt(const QPoint& point) const;

  signals:
    /// The line `number` (1-based, as a decode run counts) was clicked.
    void lineClicked(int number);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    const VisibleLine* LineAt(const QList<VisibleLine>& lines, int y) const;

    GutteredTextEdit* m_edit;
    MarkSource m_markOf;
    ToolTipSource m_toolTipOf;
};

}  // namespace kelma::ui
