// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// File > Open, driven through the dialog seam, with real files in a scratch folder.

#include "loginput/log_file.h"
#include "main_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace kelma::ui {
namespace {

// Checks what opening a log leaves behind in the window: the counter, the paste box, the file
// name, the status line, the info file beside the log and the problem box. Several tests paste a
// run and scroll it first, so that there is an earlier state for a successful open to replace and
// for a cancelled or failed one to keep. OpenThroughMenu stands in for the user's choice in the
// dialog, while the LongReadTest fixture uses OpenWithProgress to act in the middle of a read.
class OpenLogTest : public WindowWithFilesTest {
  protected:
    QString FileName() { return Find<QLineEdit>("Text7")->text(); }
    QString StatusLine() { return m_window.statusBar()->currentMessage(); }
    // Null means that the window has no child box of this name, which the tests take as no problem
    // reported.
    QMessageBox* ProblemBox() { return m_window.findChild<QMessageBox*>("LogProblem"); }
};

TEST_F(OpenLogTest, OpeningALogDecodesItInPlaceOfThePastedText) {
    Paste(BeaconLines(5));
    // Three frames stand between two lines that are none, so a counter of 3 shows that the chatter
    // was passed over and that none of the five pasted frames remained.
    const QString log =
        WriteFile(QStringLiteral("pass12.txt"), QStringLiteral("vvv\r\n") +
                                                    BeaconLines(3, QStringLiteral("\r\n")) +
                                                    QStringLiteral("\r\nde QX7KVN\r\n"));
    OpenThroughMenu(log);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_EQ(PasteBox()->toPlainText(), QString());
    EXPECT_EQ(FileName(), log);
    EXPECT_EQ(ChartPoints().size(), 3);
    // The info file takes the log's folder and base name, here pass12.txt to pass12.info.
    EXPECT_EQ(Contents(PathOf(QStringLiteral("pass12.info"))), InfoFileContents());
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ProblemBox(), nullptr);
}

TEST_F(OpenLogTest, CancelledDialogEmptiesTheNameAndChangesNothingElse) {
    OpenThroughMenu(WriteFile(QStringLiteral("first.txt"), BeaconLines(2)));
    Paste(BeaconLines(4));
    // A decode run starts at record 1, so standing on record 3 makes an unwanted rerun visible in
    // the counter.
    ScrollBar()->SetPosition(3);
    // Listed after the first open, so that log's own info file is already in it and only a new
    // file could make a difference.
    const QStringList filesBefore = QDir(m_folder.path()).entryList(QDir::Files);

    // An empty path is what a cancelled dialog hands back.
    OpenThroughMenu(QString());
    EXPECT_EQ(FileName(), QString());
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#3 / 4"));
    EXPECT_EQ(ShownHours(), 3);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), filesBefore);
}

TEST_F(OpenLogTest, LogAndPasteOfTheSameLinesGiveTheSameFrames) {
    const QString lines = BeaconLines(6, QStringLiteral("\r\n"));
    Paste(lines);
    QList<ChartPoint> pasted;
    // A chart shows one item at a time, so each option is clicked in turn and its points appended.
    // The second loop uses the same order, which lets the two lists be compared directly.
    for (int item = 1; item <= ItemCount; ++item) {
        Option(item)->click();
        pasted += ChartPoints();
    }
    OpenThroughMenu(WriteFile(QStringLiteral("same.txt"), lines));
    QList<ChartPoint> opened;
    for (int item = 1; item <= ItemCount; ++item) {
        Option(item)->click();
        opened += ChartPoints();
    }
    EXPECT_EQ(opened, pasted);
}

TEST_F(OpenLogTest, UnicodeLogOfAWindowsEditorGivesTheFramesOfItsUtf8Twin) {
    // Windows editors save "Unicode" text as UTF-16 with a byte-order mark.
    const QString lines = BeaconLines(5, QStringLiteral("\r\n"));
    const auto allPoints = [this] {
        QList<ChartPoint> points;
        for (int item = 1; item <= ItemCount; ++item) {
            Option(item)->click();
            points += ChartPoints();
        }
        return points;
    };
    OpenThroughMenu(WriteFile(QStringLiteral("utf8.txt"), lines));
    const QList<ChartPoint> fromUtf8 = allPoints();
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE,
                                QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
        // The same file is written anew for each encoding, as WriteOnly truncates it.
        QFile file(PathOf(QStringLiteral("unicode.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The encoder writes the byte-order mark only at the start of its output and only with
        // this flag, so each pass makes a new encoder.
        file.write(QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(lines));
        file.close();
        OpenThroughMenu(file.fileName());
        EXPECT_EQ(Counter(), QStringLiteral("#1 / 5")) << int(encoding);
        EXPECT_EQ(allPoints(), fromUtf8) << int(encoding);
    }
}

TEST_F(OpenLogTest, LinesEndingInALoneCrOrALoneLfAreLinesOfTheirOwn) {
    // If the line end were not recognised, the seven beacon lines would run together as one line
    // and could not count as 7.
    for (const QString& lineEnd : {QStringLiteral("\r"), QStringLiteral("\n")}) {
        OpenThroughMenu(WriteFile(QStringLiteral("ends.txt"), BeaconLines(7, lineEnd)));
        EXPECT_EQ(Counter(), QStringLiteral("#1 / 7")) << int(lineEnd[0].unicode());
    }
}

TEST_F(OpenLogTest, UnreadableLogIsReportedAndChangesNothing) {
    Paste(BeaconLines(4));
    ScrollBar()->SetPosition(2);
    // A folder with a log's name exists but cannot be read as a file, which makes the open fail on
    // purpose.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.txt")));
    const QString notALog = PathOf(QStringLiteral("folder.txt"));

    OpenThroughMenu(notALog);
    QMessageBox* box = ProblemBox();
    ASSERT_NE(box, nullptr);
    // The box is still up after OpenThroughMenu has returned, so the report does not hold up its
    // caller.
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(notALog)));
    EXPECT_TRUE(box->text().contains(QStringLiteral("folder"))) << box->text().toStdString();
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#2 / 4"));
    EXPECT_EQ(ChartPoints().size(), 4);
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("folder.info"))));
}

TEST_F(OpenLogTest, BlockedInfoFileIsToldOnTheStatusLineAndTheLogStillLoads) {
    // A folder already has the info file's name, so the file cannot be written there. That failure
    // must cost neither the frames nor a problem box.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("pass.info")));
    OpenThroughMenu(WriteFile(QStringLiteral("pass.txt"), BeaconLines(3)));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_TRUE(StatusLine().contains(QDir::toNativeSeparators(PathOf("pass.info"))))
        << StatusLine().toStdString();
    EXPECT_EQ(ProblemBox(), nullptr);
}

TEST_F(OpenLogTest, LogNamedLikeItsInfoFileIsReadAndKept) {
    const QString text = BeaconLines(2, QStringLiteral("\r\n"));
    // The info path derived from x.info is the log itself, so writing the info file would destroy
    // the log. The byte comparison below proves that it was left alone.
    const QString log = WriteFile(QStringLiteral("x.info"), text);
    OpenThroughMenu(log);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
    EXPECT_EQ(Contents(log), text.toUtf8());
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("x.info"))) << StatusLine().toStdString();
}

TEST_F(OpenLogTest, EmptyLogIsARunWithoutFrames) {
    Paste(BeaconLines(3));
    OpenThroughMenu(WriteFile(QStringLiteral("empty.txt"), QString()));
    // The position stays at 1 even when the run has no frames.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 0"));
    EXPECT_EQ(ShownHours(), 1) << "record 1 of the earlier run is still shown";
}

TEST_F(OpenLogTest, LongLogSaysHowManyPayloadsItHeld) {
    OpenThroughMenu(WriteFile(QStringLiteral("long.txt"), BeaconLines(250)));
    // The counter gives the frames kept, at most 100. Only the status line tells of all 250.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 100"));
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("First 100 of 250 frames kept")));
}

/// A log long enough that reading it takes a good while after its progress is shown.
class LongReadTest : public OpenLogTest {
  protected:
    // With no delay the progress dialog appears at once, so the tests depend only on the read
    // lasting long enough.
    LongReadTest() { m_window.SetProgressDelay(std::chrono::milliseconds(0)); }

    QString WriteLongLog(const QString& name) {
        // The added line end keeps the last line of one block from running into the first line of
        // the next. 400 blocks of 1000 lines make 400000 frames.
        const QByteArray block = BeaconLines(1000, QStringLiteral("\r\n")).toUtf8() + "\r\n";
        QFile file(PathOf(name));
        // An ASSERT needs a function that returns void, so this helper can only note the failure
        // and go on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 400; ++i) {
            file.write(block);
        }
        return file.fileName();
    }
};

TEST_F(LongReadTest, CancelLeavesEverythingAsItWas) {
    const QString first = WriteFile(QStringLiteral("first.txt"), BeaconLines(2));
    OpenThroughMenu(first);
    // Pasting after the open leaves the first log's name in its field, so the name, the text and
    // the position can each be checked separately after the cancel.
    Paste(BeaconLines(4));
    ScrollBar()->SetPosition(2);
    const QString notice = StatusLine();
    const QString longLog = WriteLongLog(QStringLiteral("long.txt"));

    const bool shown = OpenWithProgress(longLog, [this](QProgressDialog* dialog) {
        // The window takes no input while the log is read; the dialog does.
        QTest::keyClicks(PasteBox(), QStringLiteral("typed"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    // Without the dialog the callback never ran, and the checks below would prove nothing about
    // cancelling.
    ASSERT_TRUE(shown);
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#2 / 4"));
    EXPECT_EQ(ShownHours(), 2);
    EXPECT_EQ(FileName(), first);
    EXPECT_EQ(StatusLine(), notice);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("long.info"))));
    EXPECT_EQ(ProblemBox(), nullptr);
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(LongReadTest, FinishedReadGivesWhatAQuickOneGivesInTheSameOrder) {
    Paste(BeaconLines(5));
    ScrollBar()->SetPosition(5);
    const QString longLog = WriteLongLog(QStringLiteral("long.txt"));
    const QString info = PathOf(QStringLiteral("long.info"));
    // The paste box empties, with a paste run of its own, after the info file is written
    // and before the log's frames are shown, as the window always did.
    QStringList effects;
    // Each change of the box's text records the state at that moment, so one joined string checks
    // the number of changes as well as their order relative to the info file and the counter.
    QObject::connect(PasteBox(), &QPlainTextEdit::textChanged, [&] {
        effects << QStringLiteral("box emptied, info %1, counter %2")
                       .arg(QFile::exists(info) ? "written" : "missing", Counter());
    });

    EXPECT_TRUE(OpenWithProgress(longLog, [](QProgressDialog*) {}));
    // Emptying the box decodes empty text, hence the 0. The log's 100 frames come only after that.
    EXPECT_EQ(effects.join(QLatin1Char('|')).toStdString(),
              "box emptied, info written, counter #1 / 0");
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 100"));
    EXPECT_EQ(ShownHours(), 1);
    EXPECT_EQ(PasteBox()->toPlainText(), QString());
    EXPECT_EQ(FileName(), longLog);
    EXPECT_EQ(Contents(info), InfoFileContents());
    EXPECT_EQ(StatusLine(), QStringLiteral("First 100 of 400000 frames kept"));
    EXPECT_EQ(m_window.findChild<QProgressDialog*>(QStringLiteral("JobProgress")), nullptr);
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kelma::ui
