// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "change_filtered_text_edit.h"

#include "ui/qt_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace kelma::ui {

namespace {

/// The user's text: the document's own units, line breaks as U+2029 and U+2028 and special
/// spaces kept, without the soft breaks.
class DocumentText : public IncrementalTextDecoder::TextSource {
  public:
    /// `readsMost`: the edit replaced most of a text of moderate size, as a paste into an
    /// empty box does. Reading its many short blocks through a cursor costs a look-up per
    /// block; the whole text is then copied at once instead.
    DocumentText(QTextDocument* document, const SoftLineBreaks& softBreaks, bool readsMost)
        : m_cursor(document), m_softBreaks(softBreaks) {
        if (readsMost) {
            m_whole = softBreaks.Strip(document->toRawText(), 0);
        }
    }

    std::u16string_view Read(std::int64_t position, std::int64_t length) override {
        const std::u16string_view units = Units(position, length);
        // The decoder reads every unit an edit added, to find its line ends.
        m_readLineSeparator = m_readLineSeparator || units.find(u'\u2028') != units.npos;
        return units;
    }

    /// Whether a unit read so far is a line separator.
    bool ReadLineSeparator() const { return m_readLineSeparator; }

  private:
    std::u16string_view Units(std::int64_t position, std::int64_t length) {
        if (!m_whole.isNull()) {
            return CoreText(m_whole).substr(static_cast<std::size_t>(position),
                                            static_cast<std::size_t>(length));
        }
        // Only the part asked for is copied, however long its block.
        const std::int64_t start = m_softBreaks.DocumentPosition(position);
        const std::int64_t end = m_softBreaks.DocumentPosition(position + length - 1) + 1;
        m_cursor.setPosition(static_cast<int>(start));
        m_cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        m_units = m_softBreaks.Strip(m_cursor.selectedText(), start);
        return CoreText(m_units);
    }

    QTextCursor m_cursor;
    const SoftLineBreaks& m_softBreaks;
    QString m_units;
    QString m_whole;
    bool m_readLineSeparator = false;
};

// A whole copy of up to 16 MB is a small price beside the blocks Qt makes of such a text.
constexpr std::int64_t WholeCopyUnits = std::int64_t{8} << 20;

}  // namespace

ChangeFilteredTextEdit::ChangeFilteredTextEdit(IncrementalTextDecoder& lines, QWidget* parent)
    : QPlainTextEdit(parent), m_lines(lines) {
    Q_ASSERT(m_lines.Length() == 0);
    connect(document(), &QTextDocument::contentsChange, this,
            &ChangeFilteredTextEdit::OnContentsChange);
    connect(this, &QPlainTextEdit::textChanged, this, &ChangeFilteredTextEdit::OnTextChanged);
}

ChangeFilteredTextEdit::~ChangeFilteredTextEdit() = default;

QString ChangeFilteredTextEdit::TextWithCrLf() const {
    // toPlainText() would fold no-break spaces into blanks, which normalisation treats
    // differently; the raw text keeps them and marks each line break with a separator.
    const auto isLineBreak = [](QChar unit) {
        // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR, in one comparison.
        return (unit.unicode() & 0xFFFE) == 0x2028;
    };
    const QString raw = m_softBreaks.Strip(document()->toRawText(), 0);
    const QChar* const end = raw.cend();
    QString text;
    text.reserve(raw.size() + raw.size() / 16);
    for (const QChar* line = raw.cbegin(); line != end;) {
        const QChar* const lineEnd = std::find_if(line, end, isLineBreak);
        text.append(line, lineEnd - line);
        if (lineEnd == end) {
            break;
        }
        text.append(QLatin1String("\r\n"));
        line = lineEnd + 1;
    }
    return text;
}

bool ChangeFilteredTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    const QList<QUrl> urls = source->urls();
    const bool carriesFiles =
        std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    return !carriesFiles && QPlainTextEdit::canInsertFromMimeData(source);
}

void ChangeFilteredTextEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // As Qt's own insertion of plain text: the selection replaced, in one undo step, in the
    // cursor's character format, the cursor left after the text.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    cursor.insertText(source->text());
    // Qt gives each new block the format of the block it was inserted in, which keeps its
    // own: lines pasted into a block that goes on from the one before would go on too.
    const QTextBlock first = document()->findBlock(start);
    if (SoftLineBreaks::IsMarked(first)) {
        for (QTextBlock block = first.next();
             block.isValid() && block.position() <= cursor.position(); block = block.next()) {
            QTextCursor(block).setBlockFormat(SoftLineBreaks::Marked(block.blockFormat(), false));
        }
    }
    // Split in the same edit, so that Qt never lays out a long pasted line whole.
    SoftLineBreaks::Adjust(*document(), m_softBreaks, start, cursor.position());
    m_editAdjusted = true;
    cursor.endEditBlock();
    m_editAdjusted = false;
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* ChangeFilteredTextEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const QString selected = cursor.selectedText();
    const QString text = m_softBreaks.Strip(selected, cursor.selectionStart());
    if (text.size() == selected.size()) {
        return QPlainTextEdit::createMimeDataFromSelection();
    }
    // The plain text Qt's own copy gives: line breaks as LF, no-break spaces as blanks.
    QString plain = text;
    for (QChar& unit : plain) {
        if ((unit.unicode() & 0xFFFE) == 0x2028 || (unit.unicode() & 0xFFFE) == 0xFDD0) {
            unit = QLatin1Char('\n');
        } else if (unit == QChar::Nbsp) {
            unit = QLatin1Char(' ');
        }
    }
    auto* data = new QMimeData;
    data->setText(plain);
    return data;
}

void ChangeFilteredTextEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (StartsRealLine(event) || StepsOverSoftBreak(event)) {
        return;
    }
    const KeyEdit edit = ReadKeyEdit(event);
    if (!edit.makesOwnEdit) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    EditAndAdjust(event, edit);
}

bool ChangeFilteredTextEdit::StartsRealLine(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    if (event != QKeySequence::InsertParagraphSeparator ||
        !(cursor.hasSelection() || SoftLineBreaks::IsMarked(cursor.block()))) {
        return false;
    }
    // Qt's own Enter gives the new block the format of the block it splits, mark and all.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertBlock(SoftLineBreaks::Marked(cursor.blockFormat(), false), cursor.charFormat());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return true;
}

bool ChangeFilteredTextEdit::StepsOverSoftBreak(QKeyEvent* event) {
    const QTextCursor cursor = textCursor();
    const bool selects =
        event == QKeySequence::SelectNextChar || event == QKeySequence::SelectPreviousChar;
    if (!selects && (cursor.hasSelection() || (event != QKeySequence::MoveToNextChar &&
                                               event != QKeySequence::MoveToPreviousChar))) {
        return false;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Both sides of a soft break are one place in the user's text: a step across it alone
    // would move the cursor by no character.
    QTextCursor moved = textCursor();
    const int position = moved.position();
    if (std::abs(position - cursor.position()) == 1 &&
        m_softBreaks.IsSoft(std::min(position, cursor.position()))) {
        moved.movePosition(position > cursor.position() ? QTextCursor::NextCharacter
                                                        : QTextCursor::PreviousCharacter,
                           selects ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(moved);
    }
    return true;
}

void ChangeFilteredTextEdit::StepPastSoftBreaks(QTextCursor& cursor, bool back) {
    // A deletion at a soft break takes the character beyond it.
    const int position = cursor.position();
    if (back) {
        while (cursor.position() > 0 && m_softBreaks.IsSoft(cursor.position() - 1)) {
            cursor.setPosition(cursor.position() - 1);
        }
    } else {
        while (m_softBreaks.IsSoft(cursor.position())) {
            cursor.setPosition(cursor.position() + 1);
        }
    }
    if (cursor.position() != position) {
        setTextCursor(cursor);
    }
}

ChangeFilteredTextEdit::KeyEdit ChangeFilteredTextEdit::ReadKeyEdit(QKeyEvent* event) {
    KeyEdit edit;
    edit.deletesBack =
        event == QKeySequence::DeleteStartOfWord ||
        (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier));
    edit.deletesForward = event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord;
    const bool deletes = edit.deletesBack || edit.deletesForward;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && deletes) {
        StepPastSoftBreaks(cursor, edit.deletesBack);
    }
    const bool mayJoin =
        cursor.hasSelection() || (deletes && (cursor.atBlockStart() || cursor.atBlockEnd()));
    edit.typed = event->text();
    const bool mayLengthen =
        cursor.block().length() + edit.typed.size() > SoftLineBreaks::LongestBlock;
    edit.types = !edit.typed.isEmpty() && edit.typed.front().isPrint() &&
                 !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    edit.cuts = event == QKeySequence::Cut && cursor.hasSelection();
    // A key that types, deletes or cuts and may join blocks or make one too long is made an
    // edit of its own, in which the blocks are marked and split too, so that undo and redo go
    // through states that need neither. Qt's own handling of the key could not be wrapped
    // so: inside an edit block, Qt goes on to show the cursor through the lines its block had
    // before the key, which a block joined to the next no longer matches, and reads past
    // them. Other keys keep Qt's own undo steps, which run typing together; what one of them
    // joins or lengthens is split right after it (a paste splits its own).
    edit.makesOwnEdit = (mayJoin || mayLengthen) && (edit.types || edit.cuts || deletes);
    return edit;
}

void ChangeFilteredTextEdit::EditAndAdjust(QKeyEvent* event, const KeyEdit& edit) {
    if (edit.cuts) {
        copy();
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (edit.types) {
        cursor.insertText(edit.typed);
    } else if (!cursor.hasSelection()) {
        if (event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord) {
            cursor.movePosition(
                edit.deletesBack ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                QTextCursor::KeepAnchor);
        } else if (edit.deletesBack) {
            cursor.deletePreviousChar();
        } else {
            cursor.deleteChar();
        }
    }
    cursor.removeSelectedText();
    const QTextBlock block = cursor.block();
    SoftLineBreaks::Adjust(*document(), m_softBreaks, block.position(),
                           block.position() + block.length());
    m_editAdjusted = true;
    cursor.endEditBlock();
    m_editAdjusted = false;
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
}

std::int64_t ChangeFilteredTextEdit::DocumentLength() const {
    // The document counts the separator after its last block, which its text does not hold.
    return document()->characterCount() - 1;
}

void ChangeFilteredTextEdit::OnContentsChange(int position, int removed, int added) {
    // Qt reports some changes with that last separator counted, and emptying the document
    // as a change of its own: the lengths before and after are what the edit must match.
    const std::int64_t before = m_lines.Length() + m_softBreaks.Count();
    const std::int64_t after = DocumentLength();
    std::int64_t at = std::clamp<std::int64_t>(position, 0, before);
    std::int64_t removedUnits = std::clamp<std::int64_t>(removed, 0, before - at);
    std::int64_t addedUnits = removedUnits + after - before;
    if (addedUnits < 0 || addedUnits > std::max<std::int64_t>(added, 0) + 1 ||
        at + addedUnits > after) {
        at = 0;
        removedUnits = before;
        addedUnits = after;
    }
    if (m_editedFrom < 0) {
        m_editedFrom = at;
        m_editedTo = at + addedUnits;
    } else {
        m_editedTo = std::max(m_editedTo + addedUnits - removedUnits, at + addedUnits);
        m_editedFrom = std::min(m_editedFrom, at);
    }
    const SoftLineBreaks::Change change =
        m_softBreaks.Follow(*document(), at, removedUnits, addedUnits);
    if (change.removed == 0 && change.added == 0) {
        // Only soft breaks came or went.
        return;
    }
    const std::int64_t userBefore = m_lines.Length();
    const std::int64_t userAfter = userBefore + change.added - change.removed;
    if (change.position == 0 && change.removed == userBefore && change.added == 0 &&
        userBefore > 0 && !m_linesBeforeEmptied) {
        m_linesBeforeEmptied = std::make_unique<IncrementalTextDecoder>(m_lines);
    }
    DocumentText text(document(), m_softBreaks,
                      2 * change.added > userAfter && userAfter <= WholeCopyUnits);
    m_changed = m_lines.Edit(text, change.position, change.removed, change.added) || m_changed;
    // Text read around the edit was there before: had it held a separator, the flag would
    // stand already.
    m_mayHoldLineSeparators =
        m_lines.Length() > 0 && (m_mayHoldLineSeparators || text.ReadLineSeparator());
}

void ChangeFilteredTextEdit::AdjustEditedBlocks() {
    const std::int64_t from = m_editedFrom;
    const std::int64_t to = m_editedTo;
    m_editedFrom = m_editedTo = -1;
    // An undo or redo in the middle of the history brings back a state that was marked and
    // split when it was made: adjusting it would cut off the steps to redo.
    if (from < 0 || m_editAdjusted || document()->availableRedoSteps() > 0 ||
        !SoftLineBreaks::NeedsAdjusting(*document(), m_softBreaks, from, to)) {
        return;
    }
    m_adjusting = true;
    QTextDocument* const edited = document();
    // Right after setPlainText there is no step to join; nor is one wanted, as undoing it
    // would bring the long line back whole.
    const bool firstStep =
        !edited->isUndoAvailable() && !edited->isRedoAvailable() && edited->isUndoRedoEnabled();
    if (firstStep) {
        edited->setUndoRedoEnabled(false);
    }
    QTextCursor cursor(edited);
    if (firstStep) {
        cursor.beginEditBlock();
    } else {
        cursor.joinPreviousEditBlock();
    }
    SoftLineBreaks::Adjust(*edited, m_softBreaks, from, to);
    cursor.endEditBlock();
    if (firstStep) {
        edited->setUndoRedoEnabled(true);
    }
    m_editedFrom = m_editedTo = -1;
    m_adjusting = false;
}

void ChangeFilteredTextEdit::OnTextChanged() {
    if (m_adjusting) {
        return;
    }
    if (m_lines.Length() + m_softBreaks.Count() != DocumentLength()) {
        // Not expected from Qt; should an edit have gone unreported, read the text afresh.
        const std::int64_t before = m_lines.Length() + m_softBreaks.Count();
        const SoftLineBreaks::Change change =
            m_softBreaks.Follow(*document(), 0, before, DocumentLength());
        DocumentText text(document(), m_softBreaks, change.added <= WholeCopyUnits);
        m_changed = m_lines.Edit(text, 0, m_lines.Length(), change.added) || m_changed;
        m_mayHoldLineSeparators = text.ReadLineSeparator();  // the whole text was read
        m_editedFrom = 0;
        m_editedTo = DocumentLength();
    }
    AdjustEditedBlocks();
    bool changed = m_changed;
    if (m_linesBeforeEmptied) {
        changed = !m_lines.HasSameLinesAs(*m_linesBeforeEmptied);
        m_linesBeforeEmptied.reset();
    }
    m_changed = false;
    if (changed) {
        emit textReallyChanged();
    }
}

}  // namespace kelma::ui
