// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kelma::ui {

/// A multi-line text box whose `textReallyChanged` is raised only when its text differs from
/// what it was, whether the user typed or code set it: clearing an empty box raises nothing,
/// while QPlainTextEdit's own textChanged fires for every setPlainText.
class ChangeFilteredTextEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit ChangeFilteredTextEdit(QWidget* parent = nullptr);

    /// The text as the document holds it, special spaces kept, each line break as CR LF: the
    /// lines the user sees in the box. Current as of the latest `textReallyChanged`.
    QString TextWithCrLf() const;

  signals:
    void textReallyChanged();

  protected:
    /// A file dropped on the box is for the window to open, not its name to insert as text.
    bool canInsertFromMimeData(const QMimeData* source) const override;

  private:
    void OnTextChanged();

    QString m_lastRawText;
};

}  // namespace kelma::ui
