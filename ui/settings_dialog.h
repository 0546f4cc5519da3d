// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "sharing/station_settings.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelma::ui {

/// What the boxes of the settings dialog hold, as typed.
struct StationEntries {
    QString callSign;
    QString locator;
    QString catalogueNumber;
    QString serverAddress;
};

/// Why `entries` cannot be kept, in words for the station, or nothing when they can.
std::optional<QString> StationEntriesProblem(const StationEntries& entries);

/// File > Settings…: the station's call sign, locator and satellite, and the telemetry
/// network's server it shares frames with. OK is refused, with the reason shown, while the
/// entries could not be used.
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    SettingsDialog(const StationSettings& station, QWidget* parent);

    /// The entries as they are to be stored.
    StationSettings Station() const;

  private:
    StationEntries Entries() const;
    void CheckEntries();

    QLineEdit* m_callSign = nullptr;
    QLineEdit* m_locator = nullptr;
    QLineEdit* m_catalogueNumber = nullptr;
    QLineEdit* m_serverAddress = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace kelma::ui
