// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// File > Export CSV, and files dropped on the window, with real files in a scratch folder.

#include "main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

/// Log lines as a station records them: noise between beacons, and a line whose group was
/// lost, so that line numbers and frame numbers part ways.
QString PassLines() {
    return QStringLiteral(
        "vvv de QX7KVN\n"
        "qx7kvn kelma 7D 41 12 13 8E 90 88 84 B 5 E 3 A\n"
        "QX7KVN KELMA 7C 3D 12 13 8C 90 88 84 9 5 A 3 A\n"
        "\n"
        "QX7KVN KELMA 7C 12 13 8C 90 88 84 9 5 A 3 A\n"
        "QX7KVN KELMA 7B 42 12 14 8C 90 8A 84 9 7 A 3 A\n");
}

class ExportTest : public WindowWithFilesTest {
  protected:
    /// What kelma4-decode writes for `arguments`, with `input` on its standard input.
    static QByteArray BatchDecoderOutput(const QStringList& arguments, const QString& input) {
        // The expected bytes come from running the real program, not from a stored text, so window
        // and batch decoder are held to the same output even when the format changes.
        QProcess decoder;
        decoder.start(QStringLiteral(KELMA_DECODE_PROGRAM), arguments);
        decoder.write(input.toUtf8());
        // Tells the program that its input has ended; a reader that waits for the end would
        // otherwise run into the 30 second limit.
        decoder.closeWriteChannel();
        EXPECT_TRUE(decoder.waitForFinished(30'000));
        EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
        return decoder.readAllStandardOutput();
    }

    QAction* ExportAction() { return Find<QAction>("MenuFileExport"); }

    void ExportTo(const QString& path) {
        // The chooser takes the place of the file dialog, so it must be set before the action is
        // triggered. It holds the path by value because the window keeps it after this method has
        // returned.
        m_window.SetExportPathChooser([path](QWidget*) { return path; });
        ExportAction()->trigger();
    }
};

TEST_F(ExportTest, PastedRunIsWrittenAsTheBatchDecoderWritesStandardInput) {
    Paste(PassLines());
    const QString csv = PathOf(QStringLiteral("paste.csv"));
    ExportTo(csv);
    // Compared byte for byte, so line ends and the order of columns count too.
    EXPECT_EQ(Contents(csv).toStdString(),
              BatchDecoderOutput({QStringLiteral("-")}, PassLines()).toStdString());
    EXPECT_TRUE(m_window.statusBar()->currentMessage().contains(QStringLiteral("3")));
}

TEST_F(ExportTest, RunFromALogIsWrittenAsTheBatchDecoderWritesThatLog) {
    const QString log = WriteFile(QStringLiteral("pass.txt"), PassLines());
    // Opened as a file and not pasted, because the rows are to carry the log's path, as the
    // decoder writes it when given that path.
    OpenThroughMenu(log);
    const QString csv = PathOf(QStringLiteral("log.csv"));
    ExportTo(csv);
    const QByteArray expected = BatchDecoderOutput({log}, QString());
    EXPECT_EQ(Contents(csv).toStdString(), expected.toStdString());
    EXPECT_TRUE(expected.contains(log.toUtf8() + ",6,,,3,"));
}

TEST_F(ExportTest, IsOfferedOnlyWhileTheRunHasFrames) {
    EXPECT_FALSE(ExportAction()->isEnabled());
    Paste(PassLines());
    EXPECT_TRUE(ExportAction()->isEnabled());
    // Text without a beacon takes the frames away again, and the action must follow in that
    // direction too.
    PasteBox()->setPlainText(QStringLiteral("vvv"));
    EXPECT_FALSE(ExportAction()->isEnabled());
}

TEST_F(ExportTest, FailedExportIsShownWithItsReason) {
    Paste(PassLines());
    // A folder that already has the file's name makes the write fail, whatever rights the user
    // running the tests has.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("taken.csv")));
    ExportTo(PathOf(QStringLiteral("taken.csv")));
    auto* box = m_window.findChild<QMessageBox*>(QStringLiteral("ExportProblem"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(PathOf("taken.csv"))))
        << box->text().toStdString();
    // The failed export must leave what stood at that path in place.
    EXPECT_TRUE(QDir(PathOf(QStringLiteral("taken.csv"))).exists());
}

TEST_F(ExportTest, CancelledExportWritesNothing) {
    Paste(PassLines());
    // An empty path is how a chooser says that the user cancelled.
    ExportTo(QString());
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportTest, FileDroppedOnThePasteBoxIsOpenedAsFileOpenWould) {
    const QString log = WriteFile(QStringLiteral("dropped.txt"), PassLines());
    // Five frames are there first, so the count of 3 below shows that the dropped log replaced
    // them and was not added.
    Paste(BeaconLines(5));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    // The path is offered as text as well, which a text box would insert by itself; the check for
    // an empty paste box depends on it.
    data.setText(log);
    // A text edit is a scroll area, and its drag and drop events arrive at the viewport, not at
    // the outer widget.
    QWidget* target = PasteBox()->viewport();
    const QPoint spot = target->rect().center();
    // A drop is preceded by a drag enter, which the target has to accept. Both events only point
    // to the data, which therefore has to outlive them.
    QDragEnterEvent enter(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_EQ(PasteBox()->toPlainText(), QString()) << "the path was not inserted as text";
    EXPECT_EQ(Find<QLineEdit>("Text7")->text(), log);
    // The .info file beside the log shows that the drop went through the whole opening of a file,
    // not just the decoding of its text.
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("dropped.info"))));
}

TEST_F(ExportTest, FileDroppedOnTheChartIsOpenedAsFileOpenWould) {
    const QString log = WriteFile(QStringLiteral("on-chart.txt"), PassLines());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    // A drop on the middle of the chart reaches its plot first.
    auto* plot = Find<ItemChartView>("MSChart1")->findChild<QGraphicsView*>();
    ASSERT_NE(plot, nullptr);
    QWidget* target = plot->viewport();
    const QPoint spot = target->rect().center();
    QDragEnterEvent enter(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    // Nothing was pasted in this test, so the three frames can only come from the dropped log.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_EQ(Find<QLineEdit>("Text7")->text(), log);
}

TEST_F(ExportTest, FileDroppedOnTheFileBoxIsOpenedNotTypedIntoIt) {
    const QString log = WriteFile(QStringLiteral("on-name.txt"), PassLines());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    data.setText(log);
    // A line edit has no viewport, so the events go to the widget itself. It takes dropped text of
    // its own accord, hence the text in the data.
    QWidget* target = Find<QLineEdit>("Text7");
    const QPoint spot = target->rect().center();
    QDragEnterEvent enter(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    // Exactly the path, once: typing the dropped text in as well would make it differ.
    EXPECT_EQ(Find<QLineEdit>("Text7")->text(), log);
}

}  // namespace
}  // namespace kelma::ui
