// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
// The main window's frame table: its menu, and the frame it and the window show in step.
#include "frame_table_window.h"
#include "main_window.h"
#include "toolkit/frame_scroll_bar.h"

#include <QAction>
#include <QMenuBar>

namespace kelma::ui {

void MainWindow::CreateViewMenu() {
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("MnuView"));
    QAction* frameTable = viewMenu->addAction(tr("Frame &Table"));
    frameTable->setObjectName(QStringLiteral("MenuViewFrameTable"));
    connect(frameTable, &QAction::triggered, this, &MainWindow::ShowFrameTable);
}

void MainWindow::ShowFrameTable() {
    if (m_frameTable == nullptr) {
        // A child, so that it goes with the window, but a window of its own.
        m_frameTable = new FrameTableWindow(this);
        connect(m_frameTable, &FrameTableWindow::frameChosen, this,
                [this](int position) { m_scrollBar->SetPosition(position); });
        RefreshFrameTable();
        KeepPlaceBeside(m_frameTable, QStringLiteral("Windows/FrameTable"));
    }
    m_frameTable->show();
    m_frameTable->raise();
    m_frameTable->activateWindow();
}

void MainWindow::RefreshFrameTable() {
    if (m_frameTable != nullptr) {
        m_frameTable->ShowRun(m_session.Store(), m_session.RunCsvText());
        // A new run leaves no row current; a run that grew keeps the user's.
        m_frameTable->SelectFrame(m_scrollBar->Position());
    }
}

}  // namespace kelma::ui
