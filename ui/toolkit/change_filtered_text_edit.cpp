// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "change_filtered_text_edit.h"

#include <QTextDocument>

#include <algorithm>

namespace kelma::ui {

ChangeFilteredTextEdit::ChangeFilteredTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, &ChangeFilteredTextEdit::OnTextChanged);
}

QString ChangeFilteredTextEdit::TextWithCrLf() const {
    // toPlainText() would fold no-break spaces into blanks, which normalisation treats
    // differently; the raw text keeps them and marks each line break with a separator.
    const auto isLineBreak = [](QChar unit) {
        return unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator;
    };
    const QString& raw = m_lastRawText;
    const auto lineBreaks = std::count_if(raw.cbegin(), raw.cend(), isLineBreak);
    QString text(raw.size() + lineBreaks, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar unit : raw) {
        if (isLineBreak(unit)) {
            *out++ = QLatin1Char('\r');
            *out++ = QLatin1Char('\n');
        } else {
            *out++ = unit;
        }
    }
    return text;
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
