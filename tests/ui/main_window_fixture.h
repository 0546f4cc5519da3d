// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// A main window driven through its controls, found by their object names.

#include "ui/item_chart_view.h"
#include "ui/main_window.h"
#include "ui/toolkit/frame_scroll_bar.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelma::ui {

/// A beacon line whose hours digit (item 21) tells the frames apart.
inline QString BeaconLine(int hours) {
    return QStringLiteral("QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A %1 A")
        .arg(QString::number(hours % 16, 16).toUpper());
}

inline QString BeaconLines(int count, const QString& lineEnd = QStringLiteral("\n")) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << BeaconLine(i);
    }
    return lines.join(lineEnd);
}

/// Calls `answer` with the message box named `name` once it is the modal window, as a user
/// would answer it; returns the flag that tells whether it ever was.
inline std::shared_ptr<bool> AnswerWhenAsked(QObject* owner, const QString& name,
                                             std::function<void(QMessageBox*)> answer) {
    auto asked = std::make_shared<bool>(false);
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer, asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->objectName() == name) {
            poll->deleteLater();
            *asked = true;
            answer(box);
        }
    });
    poll->start();
    return asked;
}

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        // A real file dialog would wait for a user forever.
        const auto noDialog = [](QWidget*) {
            ADD_FAILURE() << "a file dialog was opened without a path set for it";
            return QString();
        };
        m_window.SetLogPathChooser(noDialog);
        m_window.SetExportPathChooser(noDialog);
        // Listening runs keep their lines here, never among the user's own.
        m_window.SetJournalFolder(m_journals.path());
    }

    template <typename Widget>
    Widget* Find(const QString& name) {
        auto* widget = m_window.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QPlainTextEdit* PasteBox() { return Find<QPlainTextEdit>("Text8"); }
    QString Counter() { return Find<QLineEdit>("Text2")->text(); }
    FrameScrollBar* ScrollBar() { return Find<FrameScrollBar>("HScroll1"); }
    QString Value(int item) {
        return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(item))->text();
    }
    QColor ValueBackground(int item) {
        return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(item))
            ->palette()
            .color(QPalette::Base);
    }
    QRadioButton* Option(int item) {
        return Find<QRadioButton>(QStringLiteral("Option1_%1").arg(item));
    }
    QString ChartCaption() { return Find<QGroupBox>("Frame1")->title(); }
    QList<ChartPoint> ChartPoints() { return Find<ItemChartView>("MSChart1")->Points(); }
    void Paste(const QString& text) {
        PasteBox()->setFocus();
        PasteBox()->insertPlainText(text);
    }
    int ShownHours() { return Value(21).toInt(); }

    QTemporaryDir m_journals;
    MainWindow m_window;
};

/// A scratch folder for the logs and exports of a test, with the files written and read there.
class ScratchFolder {
  public:
    QString PathOf(const QString& name) const { return m_folder.filePath(name); }

    QString WriteFile(const QString& name, const QString& text) const {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

/// The window beside a scratch folder for the logs and exports of a test.
class WindowWithFilesTest : public MainWindowTest, public ScratchFolder {
  protected:
    /// Chooses File > Open, with `path` as what the dialog hands back.
    void OpenThroughMenu(const QString& path) {
        m_window.SetLogPathChooser([path](QWidget*) { return path; });
        Find<QAction>("MenuFileOpen")->trigger();
    }

    /// Opens `path` through the menu and calls `whileShown` once, as soon as the progress
    /// dialog is on screen; returns whether it ever was.
    bool OpenWithProgress(const QString& path,
                          const std::function<void(QProgressDialog*)>& whileShown) {
        bool shown = false;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = m_window.findChild<QProgressDialog*>(QStringLiteral("JobProgress"));
            if (dialog != nullptr && dialog->isVisible()) {
                poll.stop();
                shown = true;
                whileShown(dialog);
            }
        });
        poll.start();
        OpenThroughMenu(path);
        return shown;
    }
};

}  // namespace kelma::ui
