// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's part in sharing frames with a telemetry network: File > Settings…, the
// frames heard or decoded with a UTC time going to the queue, and the queue on the status
// line.

#include "main_window.h"
#include "qt_text.h"
#include "settings_dialog.h"
#include "sharing/share_folder.h"
#include "toolkit/guttered_text_edit.h"
#include "user_settings.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>

namespace kelma::ui {

void MainWindow::CreateSettingsAction(QMenu* fileMenu) {
    QAction* settings = fileMenu->addAction(tr("Se&ttings…"));
    settings->setObjectName(QStringLiteral("MenuFileSettings"));
    connect(settings, &QAction::triggered, this, &MainWindow::ShowSettingsDialog);
    fileMenu->addSeparator();
}

void MainWindow::CreateSharing() {
    m_shareWaiting = new QLabel(statusBar());
    m_shareWaiting->setObjectName(QStringLiteral("ShareWaiting"));
    // A widget of its own, so that the session's notices on the status line leave it be.
    statusBar()->addPermanentWidget(m_shareWaiting);
    m_sharing = new FrameSharing(DefaultShareFolder(), this);
    connect(m_sharing, &FrameSharing::WaitingChanged, this, &MainWindow::ShowShareWaiting);
    connect(m_sharing, &FrameSharing::Problem, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    m_sharing->SetStation(LoadStationSettings(UserSettings()));
    ShowShareWaiting(m_sharing->Waiting());
}

void MainWindow::SetShareQueueFolder(const QString& folder, SendTiming timing) {
    m_sharing->SetQueueFolder(folder, timing);
}

void MainWindow::ShowSettingsDialog() {
    auto* dialog = new SettingsDialog(m_sharing->Station(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const StationSettings station = dialog->Station();
        UserSettings settings;
        SaveStationSettings(settings, station);
        m_sharing->SetStation(station);
    });
    dialog->open();
}

void MainWindow::ShareFramesFrom(std::int64_t firstLine) {
    // A log's frames were shared, if at all, by whoever heard them.
    if (!m_session.RunIsPasteBox()) {
        return;
    }
    const FrameStore& store = m_session.Store();
    QList<SharedFrame> frames;
    const auto offer = [&](std::int64_t line, std::optional<std::int64_t> utc) {
        if (line < firstLine || !utc) {
            return;
        }
        if (const std::optional<VisibleLine> shown =
                m_pasteBox->LineByNumber(static_cast<int>(line))) {
            frames.append(
                {m_pasteBox->LineText(*shown), QDateTime::fromMSecsSinceEpoch(*utc, Qt::UTC)});
        }
    };
    for (int position = 1; position <= store.FrameCount(); ++position) {
        offer(store.Origin(position).Line(), m_session.RecordUtc(position));
    }
    // The store keeps the run's first frames only; those after it are decoded line by line.
    const std::int64_t lastKept = store.IsFull() ? store.Origin(FrameCapacity).Line() : 0;
    for (std::int64_t line = std::max(firstLine, lastKept + 1);
         store.IsFull() && line <= m_session.PasteLineCount(); ++line) {
        if (const std::optional<VisibleLine> shown =
                m_pasteBox->LineByNumber(static_cast<int>(line))) {
            for (const LineFrame& frame :
                 m_session.LineFrames(line, CoreText(m_pasteBox->LineText(*shown)))) {
                offer(line, frame.heard.utcMilliseconds);
            }
        }
    }
    // In one go: the queue is synced to the disk once for a recording's frames.
    m_sharing->Offer(frames);
}

void MainWindow::ShowShareWaiting(int waiting) {
    if (waiting == 0) {
        m_shareWaiting->clear();
    } else if (m_sharing->IsOn()) {
        m_shareWaiting->setText(tr("%n frame(s) waiting to be shared", nullptr, waiting));
    } else {
        m_shareWaiting->setText(
            tr("%n frame(s) waiting to be shared once a server is set", nullptr, waiting));
    }
}

}  // namespace kelma::ui
