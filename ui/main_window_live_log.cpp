// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's live log: Audio > Log Frames To…, each frame heard written to a file the
// moment it is decoded, and the status line's word on it while it goes on.

#include "main_window.h"
#include "qt_text.h"
#include "sharing/station_settings.h"
#include "toolkit/guttered_text_edit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

namespace kelma::ui {

namespace {

QString ChooseLiveLogWithDialog(QWidget* parent) {
    const QString csv = MainWindow::tr("CSV files (*.csv)");
    const QString jsonLines = MainWindow::tr("JSON Lines files (*.jsonl)");
    QFileDialog dialog(parent, MainWindow::tr("Log Frames To"), QString(),
                       csv + QStringLiteral(";;") + jsonLines);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A log chosen again is appended to, never replaced: nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, jsonLines](const QString& filter) {
                         dialog.setDefaultSuffix(filter == jsonLines ? QStringLiteral("jsonl")
                                                                     : QStringLiteral("csv"));
                     });
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

/// The station as Settings… keeps it, for the JSON Lines records.
LiveLogStation SavedStation() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("kelma4-decoder"), QStringLiteral("kelma4-decoder"));
    const StationSettings station = LoadStationSettings(settings);
    return {station.callSign, station.locator};
}

}  // namespace

void MainWindow::CreateLiveLogAction(QMenu* menu) {
    m_chooseLiveLogPath = ChooseLiveLogWithDialog;
    m_logFramesAction = menu->addAction(tr("Log &Frames To…"));
    m_logFramesAction->setObjectName(QStringLiteral("MenuAudioLogFrames"));
    m_logFramesAction->setCheckable(true);
    // Triggered, not toggled: unchecking it from here must not stop a log twice.
    connect(m_logFramesAction, &QAction::triggered, this,
            [this](bool checked) { checked ? StartLiveLog() : StopLiveLog(); });
    // A label of its own: the status line's messages come and go, the log goes on.
    m_liveLogStatus = new QLabel(this);
    m_liveLogStatus->setObjectName(QStringLiteral("LiveLogStatus"));
    m_liveLogStatus->hide();
    statusBar()->addPermanentWidget(m_liveLogStatus);
}

void MainWindow::StartLiveLog() {
    const QString path = m_chooseLiveLogPath(this);
    if (path.isEmpty()) {
        m_logFramesAction->setChecked(false);
        return;
    }
    LiveLogOpening opening = LiveLog::Open(path, SavedStation());
    if (opening.log == nullptr) {
        m_logFramesAction->setChecked(false);
        ShowFileProblem("LiveLogProblem", tr("Log Frames To"),
                        tr("Frames cannot be logged to %1:\n%2")
                            .arg(QDir::toNativeSeparators(path), opening.problem));
        return;
    }
    m_liveLog = std::move(opening.log);
    ShowLiveLogStatus();
}

void MainWindow::StopLiveLog() {
    m_logFramesAction->setChecked(false);
    if (m_liveLog == nullptr) {
        return;
    }
    statusBar()->showMessage(tr("%n frame(s) logged to %1", nullptr, m_liveLog->Count())
                                 .arg(QDir::toNativeSeparators(m_liveLog->Path())));
    m_liveLog.reset();
    ShowLiveLogStatus();
}

void MainWindow::LogHeardLine(int line) {
    if (m_liveLog == nullptr) {
        return;
    }
    const std::optional<VisibleLine> shown = m_pasteBox->LineByNumber(line);
    if (!shown) {
        return;
    }
    const std::optional<QString> problem =
        m_liveLog->AppendLine(m_session.LineFrames(line, CoreText(m_pasteBox->LineText(*shown))),
                              CoreText(m_session.RunFile()));
    if (!problem) {
        ShowLiveLogStatus();
        return;
    }
    const QString path = QDir::toNativeSeparators(m_liveLog->Path());
    const int count = m_liveLog->Count();
    StopLiveLog();
    const QString stopped = tr("Logging to %1 stopped: %2").arg(path, *problem);
    statusBar()->showMessage(stopped);
    ShowFileProblem("LiveLogProblem", tr("Log Frames To"),
                    stopped + QLatin1Char('\n') +
                        tr("The %n frame(s) logged before are in it; every frame heard stays "
                           "in the window.",
                           nullptr, count));
}

void MainWindow::ShowLiveLogStatus() {
    if (m_liveLog == nullptr) {
        m_liveLogStatus->hide();
        return;
    }
    m_liveLogStatus->setText(tr("Logging to %1: %n frame(s)", nullptr, m_liveLog->Count())
                                 .arg(QFileInfo(m_liveLog->Path()).fileName()));
    m_liveLogStatus->show();
}

}  // namespace kelma::ui
