// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "change_filtered_text_edit.h"

#include "ui/qt_text.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace kelma::ui {

namespace {

/// The document's own units, line breaks as U+2029 and U+2028 and special spaces kept.
class DocumentText : public IncrementalTextDecoder::TextSource {
  public:
    /// `readsMost`: the edit replaced most of a text of moderate size, as a paste into an
    /// empty box does. Reading its many short blocks through a cursor costs a look-up per
    /// block; the whole text is then copied at once instead.
    DocumentText(QTextDocument* document, bool readsMost) : m_cursor(document) {
        if (readsMost) {
            m_whole = document->toRawText();
        }
    }

    std::u16string_view Read(std::int64_t position, std::int64_t length) override {
        if (!m_whole.isNull()) {
            return CoreText(m_whole).substr(static_cast<std::size_t>(position),
                                            static_cast<std::size_t>(length));
        }
        // Only the part asked for is copied, however long its block.
        m_cursor.setPosition(static_cast<int>(position));
        m_cursor.setPosition(static_cast<int>(position + length), QTextCursor::KeepAnchor);
        m_units = m_cursor.selectedText();
        return CoreText(m_units);
    }

  private:
    QTextCursor m_cursor;
    QString m_units;
    QString m_whole;
};

// A whole copy of up to 16 MB is a small price beside the blocks Qt makes of such a text.
constexpr std::int64_t WholeCopyUnits = std::int64_t{8} << 20;

}  // namespace

ChangeFilteredTextEdit::ChangeFilteredTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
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
    const QString raw = document()->toRawText();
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
    cursor.insertText(source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

std::int64_t ChangeFilteredTextEdit::DocumentLength() const {
    // The document counts the separator after its last block, which its text does not hold.
    return document()->characterCount() - 1;
}

void ChangeFilteredTextEdit::OnContentsChange(int position, int removed, int added) {
    // Qt reports some changes with that last separator counted, and emptying the document
    // as a change of its own: the lengths before and after are what the edit must match.
    const std::int64_t before = m_lines.Length();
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
    if (at == 0 && removedUnits == before && addedUnits == 0 && before > 0 &&
        !m_linesBeforeEmptied) {
        m_linesBeforeEmptied = std::make_unique<IncrementalTextDecoder>(m_lines);
    }
    DocumentText text(document(), 2 * addedUnits > after && after <= WholeCopyUnits);
    m_changed = m_lines.Edit(text, at, removedUnits, addedUnits) || m_changed;
}

void ChangeFilteredTextEdit::OnTextChanged() {
    if (m_lines.Length() != DocumentLength()) {
        // Not expected from Qt; should an edit have gone unreported, read the text afresh.
        DocumentText text(document(), DocumentLength() <= WholeCopyUnits);
        m_changed = m_lines.Edit(text, 0, m_lines.Length(), DocumentLength()) || m_changed;
    }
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
