// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Where the main and Audio windows open: where the user left them, kept on a screen that
// exists, and the Audio window and the frame table the first time beside the main window,
// off the paste box and the readout they are read against.

#include "audio_window.h"
#include "main_window.h"
#include "window_places.h"

#include <QScreen>

namespace kelma::ui {

void MainWindow::KeepMainWindowPlace() {
    // Its size is fixed by its layout; only where it lies is the user's.
    new WindowPlaceKeeper(this, QStringLiteral("Windows/Main"), WindowPlaceKeeper::Keep::Position);
}

void MainWindow::KeepPlaceBeside(QWidget* window, const QString& name) {
    new WindowPlaceKeeper(window, name, WindowPlaceKeeper::Keep::PositionAndSize, [this, window] {
        // The window has no frame yet; it will get one like this window's.
        const QSize decoration = frameGeometry().size() - size();
        const QRect screenArea = screen()->availableGeometry();
        window->move(PlaceBeside(frameGeometry(), window->size() + decoration, screenArea));
    });
}

}  // namespace kelma::ui
