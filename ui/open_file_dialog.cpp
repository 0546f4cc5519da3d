// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "open_file_dialog.h"

#include "audio/recording_start.h"
#include "file_dialog_places.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace kelma::ui {

namespace {

const QString StartExample = QStringLiteral("2026-03-01T12:00:00Z");

}  // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent)
    // The filter descriptions are the program's own, odd parenthesis included; Qt takes each
    // pattern from the last parentheses of its description.
    : QFileDialog(parent, tr("Open"), QString(),
                  QStringLiteral("Log Files (Text Files (*.txt);;All Files (*.*);;Recordings "
                                 "(*.wav *.flac *.ogg *.opus *.mp3)")),
      m_start(new QLineEdit(this)) {
    setObjectName(QStringLiteral("OpenDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    m_start->setObjectName(QStringLiteral("RecordingStart"));
    m_start->setPlaceholderText(StartExample);
    m_start->setToolTip(
        tr("Optional, for a recording: when it began, in UTC. It counts in place of the time "
           "in the recording's name or its own metadata."));
    auto* label = new QLabel(tr("Recording &starts (UTC):"), this);
    label->setBuddy(m_start);
    // Qt's own dialog lays out its rows on a grid: the field goes below the file type.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_start, row, 1);
    }
}

std::optional<std::int64_t> OpenFileDialog::RecordingStart() const {
    return audio::ParseUtcText(m_start->text().trimmed().toStdString());
}

void OpenFileDialog::accept() {
    const QString text = m_start->text().trimmed();
    if (!text.isEmpty() && !RecordingStart()) {
        QMessageBox box(QMessageBox::Warning, tr("Open"),
                        tr("“%1” is no start time. Give it in UTC as %2, or leave the field "
                           "empty.")
                            .arg(text, StartExample),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("RecordingStartProblem"));
        box.exec();
        m_start->setFocus();
        m_start->selectAll();
        return;
    }
    QFileDialog::accept();
}

OpenChoice ChooseOpenWithDialog(QWidget* parent) {
    OpenFileDialog dialog(parent);
    const QString path = RunPlacedDialog(dialog, FileKind::Log);
    return {path, path.isEmpty() ? std::nullopt : dialog.RecordingStart()};
}

}  // namespace kelma::ui
