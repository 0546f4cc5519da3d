// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// File > Recent Logs and the folder the open dialog starts in, with real files.

#include "ui/recent_logs.h"

#include "main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace kelma::ui {
namespace {

// Opens real log files in a main window and checks the list of recent logs, its menu and the
// folder the open dialog starts in. Each test writes logs, opens them by path, then reads the
// outcome from the menu, from RecentLogs() or from a file dialog. The list is kept in the user's
// settings, which outlive a window and a test, so the constructor empties them before each test
// body. The base fixture is built first, so its window already exists when that happens.
class RecentLogsTest : public WindowWithFilesTest {
  protected:
    RecentLogsTest() { Settings()->clear(); }

    // QSettings objects with the same scope and names share their data within a process, so a
    // fresh object on each call sees the current values.
    static std::unique_ptr<QSettings> Settings() {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("kelma4-decoder"),
                                           QStringLiteral("kelma4-decoder"));
    }

    QString OpenLog(const QString& name, int frames) {
        const QString path = WriteFile(name, BeaconLines(frames));
        m_window.OpenLogPath(path);
        return path;
    }

    /// The entries of File > Recent Logs as the user sees them when the menu opens.
    QList<QAction*> RecentEntries() {
        auto* menu = Find<QMenu>(QStringLiteral("MenuFileRecent"));
        // popup() emits aboutToShow and returns at once, where exec() would block the test. The
        // actions still belong to the menu after it closes.
        menu->popup(QPoint(0, 0));
        QList<QAction*> entries = menu->actions();
        menu->close();
        return entries;
    }

    // Drops the mnemonic marker, so "&1 /a.log" compares as "1 /a.log".
    static QString Visible(const QAction* action) {
        return QString(action->text()).remove(QLatin1Char('&'));
    }
};

TEST_F(RecentLogsTest, ListsTheLogsOpenedNewestFirstAndOpensOneWhenChosen) {
    ASSERT_EQ(RecentEntries().size(), 1);
    EXPECT_FALSE(RecentEntries().front()->isEnabled()) << "no log opened yet";

    const QString first = OpenLog(QStringLiteral("first.log"), 2);
    const QString second = OpenLog(QStringLiteral("second.log"), 5);
    // Opening first.log again moves it to the front: three opens, two entries.
    OpenLog(QStringLiteral("first.log"), 2);
    const QList<QAction*> entries = RecentEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(Visible(entries[0]), QStringLiteral("1 ") + QDir::toNativeSeparators(first));
    EXPECT_EQ(Visible(entries[1]), QStringLiteral("2 ") + QDir::toNativeSeparators(second));

    entries[1]->trigger();
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("Text7"))->text(), second);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 5"));
}

TEST_F(RecentLogsTest, KeepsOnlyTheLastFewAndNothingElse) {
    QString newest;
    // Two logs more than fit, so pass-1 and pass-2 fall out and pass-3 is the oldest left.
    for (int log = 1; log <= RecentLogCapacity + 2; ++log) {
        newest = OpenLog(QStringLiteral("pass-%1.log").arg(log), 1);
    }
    // A log that cannot be read is not one the user will want again.
    m_window.OpenLogPath(PathOf(QStringLiteral("missing.log")));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("LogProblem")) {
            window->close();
        }
    }
    const QStringList logs = RecentLogs();
    ASSERT_EQ(logs.size(), RecentLogCapacity);
    EXPECT_EQ(logs.front(), newest);
    EXPECT_EQ(logs.back(), PathOf(QStringLiteral("pass-3.log")));
    EXPECT_EQ(Settings()->allKeys(), QStringList({QStringLiteral("RecentLogs")}));
}

TEST_F(RecentLogsTest, OpenDialogStartsInTheFolderOfTheLastLog) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("passes")));
    OpenLog(QStringLiteral("passes/today.log"), 1);
    MainWindow withDialog;
    QString startFolder;
    // Queued before the trigger, which does not return while the modal dialog is up; the timer
    // fires inside the dialog's own event loop and rejects it there.
    QTimer::singleShot(0, &withDialog, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    withDialog.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    EXPECT_EQ(startFolder, PathOf(QStringLiteral("passes")));
}

}  // namespace
}  // namespace kelma::ui
