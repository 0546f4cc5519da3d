// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "change_filtered_text_edit.h"

#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace kelma::ui {

ChangeFilteredTextEdit::ChangeFilteredTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, &ChangeFilteredTextEdit::OnTextChanged);
}

QString ChangeFilteredTextEdit::TextWithCrLf() const {
    // toPlainText() would fold no-break spaces into blanks, which normalisation treats
    // differently; the raw text keeps them and marks each line break with a separator.
    const auto isLineBreak = [](QChar unit) {
        // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR, in one comparison.
        return (unit.unicode() & 0xFFFE) == 0x2028;
    };
    const QChar* const end = m_lastRawText.cend();
    QString text;
    text.reserve(m_lastRawText.size() + m_lastRawText.size() / 16);
    for (const QChar* line = m_lastRawText.cbegin(); line != end;) {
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

void ChangeFilteredTextEdit::OnTextChanged() {
    QString raw = document()->toRawText();
    if (raw == m_lastRawText) {
        return;
    }
    m_lastRawText = std::move(raw);
    emit textReallyChanged();
}

}  // namespace kelma::ui
