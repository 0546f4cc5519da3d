// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// What the window holds is not lost by a slip: heard lines left over by a window that ended
// are offered back, the question before unsaved heard lines go, Undo after CLS and Decode
// Again, Save Transcript never over the open log, and files that are no regular file
// refused without the window waiting on them.

#include "recording_fixture.h"
#include "session/listening_journal.h"
#include "ui/recent_logs.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelma::ui {
namespace {

const QDateTime RunStart =
    QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// Most tests here start from PutBackRun, which leaves the window holding heard lines whose journal
// still exists. What happens to that journal file then shows whether the window counts the lines
// as saved, discarded or still at risk.
class UnsavedLinesTest : public RecordingWindowTest {
  protected:
    // Arms an answer for the question box called `name`; it must be armed before the action that
    // raises the question, because that action does not return until the box is answered. The
    // returned flag tells whether the question came, so a test should check it. The ui:: is
    // needed: the bare name would find this member, which takes no window.
    std::shared_ptr<bool> AnswerWhenAsked(const QString& name,
                                          std::function<void(QMessageBox*)> answer) {
        return ui::AnswerWhenAsked(&m_window, name, std::move(answer));
    }

    // The lambda runs after this function has returned, so it holds the button by value.
    static std::function<void(QMessageBox*)> Click(QMessageBox::StandardButton button) {
        return [button](QMessageBox* box) { box->button(button)->click(); };
    }
    // For buttons the test knows by their caption, such as "Put Back". It returns at the click, so
    // the failure after the loop is reached when no button has that text.
    static std::function<void(QMessageBox*)> ClickText(const QString& text) {
        return [text](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << text.toStdString();
        };
    }

    /// A listening run that a window left unsaved, as after a crash: its journal and lines.
    QString LeaveRun(const QStringList& lines) {
        // The journal object ends with this function while its file stays behind, and that is the
        // state a window finds after a run that was not saved.
        ListeningJournal journal(m_journals.path(), RunStart);
        // Each line gets its own time and confidence, so a mix-up between lines shows. Line i,
        // counted from 0, is at 5 + 30 * i seconds with confidence 0.95 - 0.1 * i; the third is at
        // 65 seconds with 0.75.
        double confidence = 0.95;
        int seconds = 5;
        for (const QString& line : lines) {
            // Append returns an optional that is empty on success, so a value here means the line
            // was not written and the test would rest on an incomplete journal.
            EXPECT_EQ(journal.Append({RunStart.addSecs(seconds), confidence, line}), std::nullopt);
            seconds += 30;
            confidence -= 0.1;
        }
        return journal.Path();
    }

    /// Heard lines in the box that are not saved: a left-over run put back.
    QString PutBackRun(const QStringList& lines) {
        // The order matters: the journal has to be on disk before the window looks for left-over
        // runs, and the answer has to be armed before OfferLeftOverRuns opens its box.
        const QString journal = LeaveRun(lines);
        const auto asked =
            AnswerWhenAsked(QStringLiteral("LeftOverRuns"), ClickText(QStringLiteral("Put Back")));
        m_window.OfferLeftOverRuns();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return the path.
        EXPECT_TRUE(*asked);
        return journal;
    }

    // Stands in for the file dialog, which would wait for a user. The path is captured by value
    // because the window keeps the chooser and calls it later, when Save Transcript is triggered
    // or Save is the answer on closing.
    void SaveTranscriptTo(const QString& path) {
        m_window.SetTranscriptPathChooser([path](QWidget*) { return path; });
    }
};

// "VVV" is a heard line that holds no frame. It makes line numbers and frame positions differ, so
// the checks below notice if one is taken for the other.
TEST_F(UnsavedLinesTest, LeftOverRunIsPutBackWithItsTimesAndKeptUntilSaved) {
    const QStringList lines{QStringLiteral("VVV"), BeaconLine(3), BeaconLine(4)};
    const QString journal = PutBackRun(lines);

    EXPECT_EQ(PasteBox()->toPlainText().toStdString(),
              (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    ASSERT_EQ(m_window.Store().FrameCount(), 2);
    ASSERT_TRUE(m_window.Session().ClockStart().has_value());
    EXPECT_EQ(m_window.Session().ClockStart()->toUTC(), RunStart);
    // Positions count frames, not lines: frame 1 is the second line, at 5 + 30 = 35 seconds, and
    // frame 2 is the third, at 65.
    EXPECT_EQ(m_window.Session().RecordSeconds(1), 35.0);
    EXPECT_EQ(m_window.Session().RecordSeconds(2), 65.0);
    // Taking 0.1 from 0.95 twice is not exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(*m_window.Session().RecordConfidence(2), 0.75, 1e-9);
    EXPECT_TRUE(QFile::exists(journal)) << "put back, but not saved yet";
    // The file exists and yet is not listed: a journal that a window has taken over must not be
    // offered as left over a second time.
    EXPECT_EQ(LeftOverJournals(m_journals.path()), QStringList()) << "this window has it now";

    const QString saved = PathOf(QStringLiteral("pass.txt"));
    SaveTranscriptTo(saved);
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    // Each line after the UTC time it began, for the log reader to give back.
    EXPECT_EQ(Contents(saved).toStdString(),
              ("# utc 2026-03-01T12:00:05.000Z\r\nVVV\r\n# utc 2026-03-01T12:00:35.000Z\r\n" +
               BeaconLine(3) + "\r\n# utc 2026-03-01T12:01:05.000Z\r\n" + BeaconLine(4) + "\r\n")
                  .toStdString());
    EXPECT_FALSE(QFile::exists(journal)) << "saved, the journal has served";
}

// The file on disk and the listing are checked apart because they can differ: a run that was put
// back has a file that is not listed.
struct OfferAnswer {
    const char* name;
    QString button;
    bool journalStays;
    bool offeredAgain;
    // GoogleTest finds this through the argument's type and prints the name in place of the
    // struct's raw bytes.
    friend void PrintTo(const OfferAnswer& answer, std::ostream* out) { *out << answer.name; }
};

// Runs once for each answer that puts nothing back; "Put Back" itself is covered by the test
// above.
class LeftOverRunAnswer : public UnsavedLinesTest,
                          public testing::WithParamInterface<OfferAnswer> {};

TEST_P(LeftOverRunAnswer, KeepsOrLetsGoOfTheJournal) {
    const QString journal = LeaveRun({BeaconLine(1)});
    const auto asked =
        AnswerWhenAsked(QStringLiteral("LeftOverRuns"), ClickText(GetParam().button));
    m_window.OfferLeftOverRuns();
    ASSERT_TRUE(*asked);
    EXPECT_EQ(PasteBox()->toPlainText(), QString()) << "nothing put back";
    EXPECT_EQ(QFile::exists(journal), GetParam().journalStays);
    // LeaveRun made a single journal, so the list holds one entry if the run is to be offered
    // again and none if it was let go.
    EXPECT_EQ(LeftOverJournals(m_journals.path()).size(), GetParam().offeredAgain ? 1 : 0);
}

// The last argument names each case, so the first one runs as
// Answers/LeftOverRunAnswer.KeepsOrLetsGoOfTheJournal/later. Such names may hold letters, digits
// and underscores, but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, LeftOverRunAnswer,
    testing::Values(OfferAnswer{"later", QStringLiteral("Keep for Later"), true, true},
                    OfferAnswer{"discard", QStringLiteral("Discard"), false, false}),
    [](const testing::TestParamInfo<OfferAnswer>& info) { return std::string(info.param.name); });

TEST_F(UnsavedLinesTest, NothingIsOfferedWhenNoRunWasLeftOver) {
    bool asked = false;
    // A box opened by the offer would run its own event loop, in which this timer fires and closes
    // it, so an unwanted question fails the test instead of hanging it.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() != nullptr) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
    });
    m_window.OfferLeftOverRuns();
    // With no box there has been no event loop yet, so the timer is still pending. It must fire
    // here, while `asked`, which it holds by reference, is alive.
    QTest::qWait(20);
    EXPECT_FALSE(asked);
}

TEST_F(UnsavedLinesTest, QuittingWithUnsavedHeardLinesAsksAndCancelKeepsEverything) {
    m_window.show();
    const QString journal = PutBackRun({BeaconLine(1), BeaconLine(2)});
    const QString text = PasteBox()->toPlainText();

    // Escape is Cancel; Ctrl+Q asks as the title bar's close does.
    const auto asked = AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), [](QMessageBox* box) {
        EXPECT_EQ(box->button(QMessageBox::Save)->text(), QStringLiteral("Save Transcript…"));
        EXPECT_NE(box->button(QMessageBox::Discard), nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Find<QAction>("MenuFileExit")->trigger();
    ASSERT_TRUE(*asked);
    // Cancel has to stop the whole exit: the window is still up, the text is unchanged and the
    // journal remains for the next start.
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(PasteBox()->toPlainText(), text);
    EXPECT_TRUE(QFile::exists(journal));
}

TEST_F(UnsavedLinesTest, ClosingWithUnsavedHeardLinesSavesOrDiscardsThemAsAnswered) {
    m_window.show();
    const QString journal = PutBackRun({BeaconLine(1), BeaconLine(2)});
    const QString saved = PathOf(QStringLiteral("saved.txt"));
    SaveTranscriptTo(saved);
    const auto asked =
        AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), Click(QMessageBox::Save));
    // The question is asked and answered inside close(), which returns true when the window agreed
    // to close. Saving comes first, so the file can be read right after.
    EXPECT_TRUE(m_window.close());
    ASSERT_TRUE(*asked);
    EXPECT_EQ(Contents(saved).toStdString(),
              ("# utc 2026-03-01T12:00:05.000Z\r\n" + BeaconLine(1) +
               "\r\n# utc 2026-03-01T12:00:35.000Z\r\n" + BeaconLine(2) + "\r\n")
                  .toStdString());
    EXPECT_FALSE(QFile::exists(journal));

    // Nothing unsaved any more: no question.
    m_window.show();
    // No answer is armed for this second close.
    EXPECT_TRUE(m_window.close());
}

TEST_F(UnsavedLinesTest, ClosingAndDiscardingLetsTheJournalGo) {
    m_window.show();
    const QString journal = PutBackRun({BeaconLine(1)});
    const auto asked =
        AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), Click(QMessageBox::Discard));
    EXPECT_TRUE(m_window.close());
    ASSERT_TRUE(*asked);
    EXPECT_FALSE(QFile::exists(journal));
}

TEST_F(UnsavedLinesTest, ALogInPlaceOfUnsavedHeardLinesAsksFirst) {
    const QString journal = PutBackRun({BeaconLine(1), BeaconLine(2)});
    const QString text = PasteBox()->toPlainText();
    const QString log = WriteFile(QStringLiteral("other.log"), BeaconLines(5));

    auto asked = AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), Click(QMessageBox::Cancel));
    OpenThroughMenu(log);
    ASSERT_TRUE(*asked);
    EXPECT_EQ(PasteBox()->toPlainText(), text) << "cancelled: the heard lines stay";
    // The counter still belongs to the two heard frames; after the Discard below it shows the five
    // of the log.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
    EXPECT_NE(Find<QLineEdit>("Text7")->text(), log);

    // Each arming answers one question and has its own flag, so the second attempt needs both
    // anew.
    asked = AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), Click(QMessageBox::Discard));
    OpenThroughMenu(log);
    ASSERT_TRUE(*asked);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 5"));
    EXPECT_FALSE(QFile::exists(journal));
}

TEST_F(UnsavedLinesTest, ClsIsUndoneWithCtrlZWithTheLinesTimes) {
    PutBackRun({BeaconLine(1), BeaconLine(2)});
    const QString text = PasteBox()->toPlainText();
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(PasteBox()->toPlainText(), QString());
    EXPECT_FALSE(Find<QAction>("MenuFileSaveTranscript")->isEnabled()) << "nothing to save";

    QTest::keyClick(PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox()->toPlainText(), text);
    EXPECT_EQ(m_window.Store().FrameCount(), 2);
    // The second line was heard at 5 + 30 = 35 seconds. Undo has to restore the times along with
    // the text, or the lines would come back as if pasted.
    EXPECT_EQ(m_window.Session().RecordSeconds(2), 35.0) << "the times come back with the lines";
    EXPECT_TRUE(Find<QAction>("MenuFileSaveTranscript")->isEnabled());
}

// A save lets go of the journal if the heard lines are in the saved file. Here CLS took them out
// of the box first, so the file holds just the note and the journal is their last copy.
TEST_F(UnsavedLinesTest, SavingABoxThatClsEmptiedOfHeardLinesKeepsTheirJournal) {
    m_window.show();
    const QString journal = PutBackRun({BeaconLine(1), BeaconLine(2)});
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    Paste(QStringLiteral("a note of my own"));
    SaveTranscriptTo(PathOf(QStringLiteral("note.txt")));
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    EXPECT_TRUE(QFile::exists(journal)) << "the heard lines are in no saved file";

    const auto asked =
        AnswerWhenAsked(QStringLiteral("UnsavedHeardLines"), Click(QMessageBox::Cancel));
    // Cancel makes close() return false. That the question comes at all shows that the save of the
    // note did not mark the heard lines as saved.
    EXPECT_FALSE(m_window.close());
    EXPECT_TRUE(*asked);
}

TEST_F(UnsavedLinesTest, DecodeAgainIsUndoneWithCtrlZAndGivesTheCorrectedTranscriptBack) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(2, 7));
    OpenThroughMenu(pass.path);
    // A note of the user's own, which a new reading would take away.
    QTextCursor cursor(PasteBox()->document());
    // Typed text goes in at the cursor, so it is moved to the end to add the note after the last
    // frame and leave the frames intact.
    cursor.movePosition(QTextCursor::End);
    PasteBox()->setTextCursor(cursor);
    QTest::keyClicks(PasteBox(), QStringLiteral(" de QZ2LM"));
    const QString corrected = PasteBox()->toPlainText();
    // Read before decoding again, to compare with what the undo restores.
    const auto seconds = m_window.Session().RecordSeconds(1);

    Find<QAction>("MenuAudioWindow")->trigger();
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("DecodeAgain")),
                      Qt::LeftButton);
    // The new reading has replaced the whole box, note included; without this check the undo below
    // could pass with nothing to undo.
    ASSERT_EQ(PasteBox()->toPlainText(), pass.Text());

    // A single Ctrl+Z must bring back both the text and the times of its lines.
    QTest::keyClick(PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox()->toPlainText(), corrected);
    EXPECT_EQ(m_window.Session().RecordSeconds(1), seconds);
}

TEST_F(UnsavedLinesTest, SaveTranscriptNeverWritesOverTheOpenLog) {
    const QByteArray lines = BeaconLines(3).toUtf8();
    const QString log = WriteFile(QStringLiteral("pass.log"), QString::fromUtf8(lines));
    OpenThroughMenu(log);
    EXPECT_FALSE(Find<QAction>("MenuFileSaveTranscript")->isEnabled()) << "the box is empty";
    Paste(QStringLiteral("a note"));
    ASSERT_TRUE(Find<QAction>("MenuFileSaveTranscript")->isEnabled());

    // The chooser names the open log itself, as a user could in the dialog.
    SaveTranscriptTo(log);
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    // The message is looked up after trigger() has returned, so this box does not hold up the
    // caller as the questions do, and no answer needs arming.
    auto* problem = m_window.findChild<QMessageBox*>(QStringLiteral("TranscriptProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(
        problem->text().contains(QStringLiteral("It is the open log, which is kept as it is")))
        << problem->text().toStdString();
    // Compared byte for byte with what was written, so an emptied or partly written log would show
    // as well.
    EXPECT_EQ(Contents(log), lines);
    EXPECT_FALSE(m_window.statusBar()->currentMessage().contains(QStringLiteral("written")));
}

/// How a file reaches the window's open: each way the user has.
struct OpenWay {
    const char* name;
    std::function<void(MainWindow& window, const QString& path)> open;
};

struct NoRegularFileCase {
    const char* name;
    OpenWay way;
    bool fifo;  ///< a FIFO of the test's; otherwise a device
    friend void PrintTo(const NoRegularFileCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
};

// Each case pairs a way of opening with a kind of file.
class NoRegularFileTest : public UnsavedLinesTest,
                          public testing::WithParamInterface<NoRegularFileCase> {};

TEST_P(NoRegularFileTest, IsRefusedWithoutTheWindowWaitingOnIt) {
    // Gives the window two frames to lose, which the counter check at the end looks for.
    Paste(BeaconLines(2));
    // Reading this device yields zeros without end, so a window that tried to read it whole would
    // not finish.
    QString path = QStringLiteral("/dev/zero");
    if (GetParam().fifo) {
        path = PathOf(QStringLiteral("pass.wav"));
        // Opening a FIFO to read blocks until someone opens it to write, which would freeze the
        // window. The .wav name makes it look like a recording.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    }
    // Should anything open the FIFO to read, a writer comes after a while and lets it go, so
    // that the fault fails the test instead of hanging it.
    std::atomic<bool> done = false;
    // Written by the helper thread and read here, hence atomic like `done`.
    std::atomic<bool> releasedAReader = false;
    std::thread release([&] {
        // Waits at most 200 * 50 ms = 10 seconds, and ends within about 50 ms once `done` is set.
        for (int tick = 0; tick < 200 && !done; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!done && GetParam().fifo) {
            // With O_NONBLOCK, opening a FIFO to write fails at once when nobody has it open to
            // read. A valid descriptor therefore proves that a reader was there, and this thread
            // cannot block itself.
            const int writer = open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                releasedAReader = true;
                // Closing the last writer gives the reader an end of file, so a blocked read
                // returns too.
                close(writer);
            }
        }
    });
    GetParam().way.open(m_window, path);
    done = true;
    // The thread uses locals of this test by reference and must end before they do; destroying a
    // std::thread that was not joined would also end the program.
    release.join();

    EXPECT_FALSE(releasedAReader) << "the FIFO was opened and waited on";
    auto* problem = m_window.findChild<QMessageBox*>(QStringLiteral("LogProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->text().contains(QStringLiteral("It is not a regular file")))
        << problem->text().toStdString();
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2")) << "the window keeps what it showed";
}

const OpenWay CommandLine{
    "command_line", [](MainWindow& window, const QString& path) { window.OpenLogPath(path); }};
const OpenWay RecentLog{"recent_logs", [](MainWindow& window, const QString& path) {
                            RememberLog(path);
                            auto* menu = window.findChild<QMenu*>(QStringLiteral("MenuFileRecent"));
                            // ASSERT leaves just this lambda, so the test body still goes on to
                            // set `done` and join its thread.
                            ASSERT_NE(menu, nullptr);
                            menu->popup(QPoint(0, 0));
                            const QList<QAction*> entries = menu->actions();
                            // The popup is closed before the entry is triggered, so that it is not
                            // left open over the window; the actions belong to the menu and
                            // outlive its closing.
                            menu->close();
                            ASSERT_FALSE(entries.isEmpty());
                            entries.front()->trigger();
                        }};
const OpenWay Dropped{
    "dropped", [](MainWindow& window, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // A text edit scrolls its content in a viewport, and that inner widget is the one that
        // receives drag and drop events.
        QWidget* target = window.findChild<QPlainTextEdit*>(QStringLiteral("Text8"))->viewport();
        const QPoint spot = target->rect().center();
        // A drop is preceded by an enter event, as in a real drag. Both events point to `data` on
        // the stack, which is fine because sendEvent delivers them before it returns.
        QDragEnterEvent enter(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }};

// The FIFO goes through all three ways, the device through one. In the device case no FIFO is made
// and the helper thread just waits for `done`.
INSTANTIATE_TEST_SUITE_P(
    Ways, NoRegularFileTest,
    testing::Values(NoRegularFileCase{"fifo_on_the_command_line", CommandLine, true},
                    NoRegularFileCase{"fifo_from_recent_logs", RecentLog, true},
                    NoRegularFileCase{"fifo_dropped", Dropped, true},
                    NoRegularFileCase{"device_on_the_command_line", CommandLine, false}),
    [](const testing::TestParamInfo<NoRegularFileCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kelma::ui
