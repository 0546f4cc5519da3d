// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

namespace kelma::ui {

// The logs opened last, kept between runs in the user's settings (see user_settings.h).

inline constexpr int RecentLogCapacity = 6;

/// Newest first, at most `RecentLogCapacity`.
QStringList RecentLogs();

/// Puts `path` at the top of the recent logs.
void RememberLog(const QString& path);

/// The folder of the log opened last, or empty before any.
QString LastLogFolder();

/// File > Recent Logs: one entry per recent log, read afresh each time the menu opens.
class RecentLogsMenu : public QMenu {
    Q_OBJECT

  public:
    explicit RecentLogsMenu(QWidget* parent = nullptr);

  signals:
    void logChosen(const QString& path);

  private:
    void Fill();
};

}  // namespace kelma::ui
