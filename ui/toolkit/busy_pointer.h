// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QWidget>

namespace kelma::ui {

/// Shows the busy pointer over a window for as long as it lives, so that every way out of a
/// long task, errors included, gives the default pointer back.
class BusyPointer {
  public:
    explicit BusyPointer(QWidget* window) : m_window(window) {
        m_window->setCursor(Qt::WaitCursor);
    }
    ~BusyPointer() { m_window->unsetCursor(); }

    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    QWidget* m_window;
};

}  // namespace kelma::ui
