// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recent_logs.h"

#include "user_settings.h"

#include <QDir>
#include <QFileInfo>

namespace kelma::ui {

namespace {

const QString RecentLogsKey = QStringLiteral("RecentLogs");

}  // namespace

QStringList RecentLogs() {
    return UserSettings().value(RecentLogsKey).toStringList().mid(0, RecentLogCapacity);
}

void RememberLog(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList logs = RecentLogs();
    logs.removeAll(absolute);
    logs.prepend(absolute);
    UserSettings().setValue(RecentLogsKey, logs.mid(0, RecentLogCapacity));
}

QString LastLogFolder() {
    const QStringList logs = RecentLogs();
    return logs.isEmpty() ? QString() : QFileInfo(logs.front()).absolutePath();
}

RecentLogsMenu::RecentLogsMenu(QWidget* parent) : QMenu(tr("&Recent Logs"), parent) {
    setObjectName(QStringLiteral("MenuFileRecent"));
    connect(this, &QMenu::aboutToShow, this, &RecentLogsMenu::Fill);
    // Qt opens no empty menu, and so would never ask for the entries.
    Fill();
}

void RecentLogsMenu::Fill() {
    clear();
    const QStringList logs = RecentLogs();
    if (logs.isEmpty()) {
        addAction(tr("No logs opened yet"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < logs.size(); ++i) {
        const QString& path = logs[i];
        // Numbered for the keyboard; an ampersand in a name would be read as a mnemonic.
        const QString caption = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QDir::toNativeSeparators(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* action = addAction(caption);
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { emit logChosen(path); });
    }
}

}  // namespace kelma::ui
