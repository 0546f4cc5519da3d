// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTextLayout;

namespace kelma {
class Listening;
}

namespace kelma::ui {

/// The line being heard, greyed after the paste box's text as its characters come, until its
/// reading arrives as a line of the box, as a CW decoder's receive pane shows text. It is
/// drawn over the box, never put in its document: it is in no undo step, saved transcript,
/// journal, decode run or line number, and the user types and selects under it as before.
class ProvisionalText : public QWidget {
    Q_OBJECT

  public:
    /// Drawn over `box`, whose child it becomes, with what `listening` hears.
    ProvisionalText(QPlainTextEdit* box, Listening* listening);

    QString Text() const { return m_text; }
    /// Where the text stands in the box's viewport; empty while nothing shows.
    QRect ShownRect() const;

    /// Shows `text` in place of what showed; an empty text shows nothing.
    void Show(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// Lays the text out where the box's next line will stand: on its empty last line, or on
    /// the row below its text. Returns where the layout is drawn from, in viewport coordinates.
    QPointF Lay(QTextLayout& layout) const;
    /// Covers the whole viewport again: scrolling the box moves its children along.
    void Cover();

    QPlainTextEdit* m_box;
    QString m_text;
};

}  // namespace kelma::ui
