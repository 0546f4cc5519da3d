// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "desktop_identity.h"

#include <QGuiApplication>

namespace kelma::ui {

void NameApplicationForTheDesktop() {
    QGuiApplication::setApplicationName(QStringLiteral("kelma4-decoder"));
    // The desktop file's name without ".desktop", as Wayland's app id and X11's window hints
    // give it.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELMA_APP_ID));
}

}  // namespace kelma::ui
