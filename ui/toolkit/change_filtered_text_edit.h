// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/incremental_text_decoder.h"
#include "soft_line_breaks.h"

#include <QPlainTextEdit>
#include <QString>

#include <memory>

namespace kelma::ui {

/// A multi-line text box whose `textReallyChanged` is raised only when its text differs from
/// what it was, whether the user typed or code set it: clearing an empty box raises nothing,
/// while QPlainTextEdit's own textChanged fires for every setPlainText.
///
/// It reports each edit of its document as it happens to the lines it is given, which tell
/// whether the text changed, so that neither telling a change nor decoding the text costs a
/// copy of the whole text: a key in a box of 100,000 lines, or in one line of 20 MB, reads
/// only the lines the key touched. A very long line is held as
/// blocks of a few thousand characters joined by soft line breaks (see `SoftLineBreaks`), so
/// that Qt lays out only the block a key changes; reading, copying, deleting and decoding
/// treat it as the one line it is.
class ChangeFilteredTextEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    /// Each edit of the user's text goes to `lines`, which hold the box's text, empty at
    /// first, as the edits leave it (their `Decode` is `DecodeText` of `TextWithCrLf`); they
    /// must outlive the box.
    explicit ChangeFilteredTextEdit(IncrementalTextDecoder& lines, QWidget* parent = nullptr);
    ~ChangeFilteredTextEdit() override;

    /// The text as the document holds it, special spaces kept, each line break as CR LF and
    /// no soft break: the lines the user sees in the box. It copies the whole text.
    QString TextWithCrLf() const;

    /// Whether a line separator (Shift+Enter) may stand anywhere in the text, making a block
    /// more than one line. Known from the edits as they are read, at no cost of its own.
    bool MayHoldLineSeparators() const { return m_mayHoldLineSeparators; }

  signals:
    void textReallyChanged();

  protected:
    /// A file dropped on the box is for the window to open, not its name to insert as text.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    /// Pasted or dropped text goes straight into the document. Qt's own way builds a second
    /// document of it first, which doubles the time of pasting a long text.
    void insertFromMimeData(const QMimeData* source) override;
    /// A copy, cut or drag across a soft break carries the text without it.
    QMimeData* createMimeDataFromSelection() const override;
    /// Backspace and Delete at a soft break take the character beyond it, the arrow keys step
    /// over it with the character beyond; Enter in a block that goes on from the one before
    /// starts a real line.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    /// What a key does to the text, read before Qt or this box handles it.
    struct KeyEdit {
        QString typed;
        bool types = false;
        bool cuts = false;
        bool deletesBack = false;
        bool deletesForward = false;
        /// It may join blocks or make one too long, so it is an edit of this box's own.
        bool makesOwnEdit = false;
    };

    /// Enter with a selection or in a block that goes on from the one before; false for
    /// another key, which it leaves alone.
    bool StartsRealLine(QKeyEvent* event);
    /// An arrow key that moves or selects one character; false for another key.
    bool StepsOverSoftBreak(QKeyEvent* event);
    /// What the key does; a deletion at a soft break first moves the cursor beyond it, so
    /// that it takes the character there and not the break alone.
    KeyEdit ReadKeyEdit(QKeyEvent* event);
    /// Moves `cursor`, and the box's cursor with it, back or on past the soft breaks there.
    void StepPastSoftBreaks(QTextCursor& cursor, bool back);
    /// Makes the key's edit, marking and splitting its block in the same undo step.
    void EditAndAdjust(QKeyEvent* event, const KeyEdit& edit);

    void OnContentsChange(int position, int removed, int added);
    void OnTextChanged();
    std::int64_t DocumentLength() const;
    /// Marks and splits the blocks the last edits touched, in the undo step of that edit.
    void AdjustEditedBlocks();

    IncrementalTextDecoder& m_lines;
    SoftLineBreaks m_softBreaks;
    /// The document's units the edits since the last text change touched, to adjust.
    std::int64_t m_editedFrom = -1;
    std::int64_t m_editedTo = -1;
    bool m_adjusting = false;
    /// The edit under way marks and splits its blocks itself.
    bool m_editAdjusted = false;
    bool m_changed = false;
    bool m_mayHoldLineSeparators = false;
    /// The lines before an edit that emptied the box (setPlainText begins so): whether the
    /// text then really changed shows only once the new text is in.
    std::unique_ptr<IncrementalTextDecoder> m_linesBeforeEmptied;
};

}  // namespace kelma::ui
