// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QWidget>

namespace kelma::ui {

/// The About window `Info`: the program's name, version and makers, and the warranty
/// disclaimer. It has no parent, so that closing the main window leaves it open and the
/// program ends only when both are closed; `owner` only places it.
class AboutWindow : public QWidget {
    Q_OBJECT

  public:
    explicit AboutWindow(const QWidget* owner);
};

}  // namespace kelma::ui
