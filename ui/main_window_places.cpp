// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Where the main and Audio windows open: where the user left them, kept on a screen that
// exists, and the Audio window and the frame table the first time beside the main window,
// off the paste box and the readout they are read against.

#include "audio_window.h"
#include "frame_table_window.h"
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
        window->move(PlaceBeside(PlacesTaken(window), window->size() + decoration, screenArea));
    });
}

QRect MainWindow::PlacesTaken(const QWidget* opening) const {
    // Beside this window and, when it shows, beside the other one that opens beside it, over
    // neither: the Audio window and the frame table are read together during a pass.
    QRect taken = frameGeometry();
    for (const QWidget* other :
         {static_cast<const QWidget*>(m_audio), static_cast<const QWidget*>(m_frameTable)}) {
        if (other != nullptr && other != opening && other->isVisible()) {
            taken |= other->frameGeometry();
        }
    }
    return taken;
}

}  // namespace kelma::ui
