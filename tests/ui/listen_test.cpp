// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Audio > Listen through a real sound server: a recording played into the test server's
// null sink comes back through its monitor, offered as an input (tools/start-test-sound-server),
// and the window decodes it as it plays.

#include "decoder/text_decoding.h"
#include "heard_line.h"
#include "recording_fixture.h"
#include "session/listening_journal.h"
#include "session/sound_input.h"
#include "support/test_sound_server.h"
#include "ui/audio_choices.h"
#include "ui/item_chart_view.h"
#include "ui/waterfall_view.h"

#include <QAction>
#include <QAudioSource>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace kelma::ui {
namespace {

using test::TestInput;

/// The exit status of the test server's script when it leaves a server that is not the
/// test's own as it is.
constexpr int NotTheTestsServer = 3;

/// Runs the test server's script with `arguments`: its exit status, with what it said.
std::pair<int, std::string> RunSoundServerScript(const QStringList& arguments = {}) {
    QProcess script;
    script.start(QStringLiteral(KELMA_SOUND_SERVER_SCRIPT), arguments);
    const bool ended =
        script.waitForFinished(60'000) && script.exitStatus() == QProcess::NormalExit;
    const QString said =
        QStringLiteral("%1 %2: %3")
            .arg(QStringLiteral(KELMA_SOUND_SERVER_SCRIPT), arguments.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(script.readAllStandardError()));
    return {ended ? script.exitCode() : -1, (said + script.errorString()).toStdString()};
}

/// Whether the test input can be opened now; Qt finds a sound server that came back only a
/// moment later.
bool TestInputOpens() {
    const std::optional<QAudioDevice> input = TestInput();
    if (!input) {
        return false;
    }
    QAudioSource probe(*input, input->preferredFormat());
    const bool opened = probe.start() != nullptr;
    probe.stop();
    return opened;
}

class ListenTest : public RecordingWindowTest {
  protected:
    void SetUp() override {
        m_input = test::TestInputOrSkip();
        if (!m_input) {
            return;
        }
        m_player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        ASSERT_FALSE(m_player.isEmpty()) << "paplay (pulseaudio-utils) is needed";
    }

    /// Plays `path` into the test server's sink, as a receiver would feed the sound card,
    /// and returns once the last sample has been played, with the frames the window held
    /// by then.
    int Play(const QString& path) {
        const QString sink =
            qEnvironmentVariable("KELMA_TEST_SINK", QStringLiteral("kelma_test_sink"));
        QProcess player;
        player.start(m_player, {QStringLiteral("--device=") + sink, path});
        EXPECT_TRUE(player.waitForStarted());
        // The event loop runs meanwhile: the window hears it as it plays.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, 180'000));
        const int framesHeard = m_window.Store().FrameCount();
        EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
        return framesHeard;
    }

    /// Audio > Listen, with `device` (the test input as Qt lists it now, by default) chosen.
    void Listen(std::optional<QAudioDevice> device = TestInput()) {
        m_window.SetInputChooser([device](QWidget*) { return device; });
        Find<QAction>("MenuAudioListen")->trigger();
    }

    /// The texts of the listening's messages, oldest first.
    QStringList ListenProblems() {
        QStringList texts;
        for (const QMessageBox* box :
             m_window.findChildren<QMessageBox*>(QStringLiteral("ListenProblem"))) {
            texts << box->text();
        }
        return texts;
    }

    std::optional<QAudioDevice> m_input;
    QString m_player;
};

TEST_F(ListenTest, InputDialogListsTheInputsWithTheDefaultChosen) {
    std::optional<QString> offered;
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("ListenDialog"));
        auto* devices = dialog->findChild<QComboBox*>(QStringLiteral("InputDevice"));
        ASSERT_NE(devices, nullptr);
        offered = devices->currentText();
        for (int index = 0; index < devices->count(); ++index) {
            listed << devices->itemText(index);
        }
        dialog->accept();
    });
    const std::optional<QAudioDevice> chosen = ChooseInputWithDialog(&m_window);
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(*offered, QMediaDevices::defaultAudioInput().description());
    EXPECT_TRUE(listed.contains(m_input->description()));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id(), QMediaDevices::defaultAudioInput().id());
}

TEST_F(ListenTest, PassPlayedIntoTheSoundCardEndsAsTheRecordingsFramesAfterTheUsersText) {
    bench::PassOptions options = CleanPass(2, 21);
    options.wpm = 30;
    options.leadSeconds = 1;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);

    // What the user typed before the pass, and the cursor left in it.
    Paste(QStringLiteral("pass 12 AOS"));
    const int userPosition = PasteBox()->textCursor().position();

    const QAudioDevice input = *m_input;
    m_window.SetInputChooser([input](QWidget*) { return std::optional<QAudioDevice>(input); });
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());
    EXPECT_TRUE(Find<QAction>("MenuAudioStop")->isEnabled());
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // Each line reaches the box a few seconds after it ends, long before the pass does.
    EXPECT_GE(Play(pass.path), 1) << "no frame came while the pass played";
    // What the server still holds reaches the window a moment after the player ends.
    auto* waterfall = window->findChild<WaterfallView*>(QStringLiteral("Waterfall"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waterfall->RowCount() > 0; }, 10'000));
    EXPECT_TRUE(waterfall->CurrentTone().has_value()) << "the tone was found while it played";

    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_FALSE(m_window.IsListening());

    const QStringList lines = PasteBox()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("pass 12 AOS")) << "the user's text stays first";
    EXPECT_EQ(PasteBox()->textCursor().position(), userPosition) << "the cursor stays put";
    ExpectSameFrames(m_window.Store(), pass.Frames());

    // Each frame at the time it was heard: the gaps between lines are the recording's.
    ASSERT_TRUE(m_window.Session().ClockStart().has_value());
    for (int position = 2; position <= m_window.Store().FrameCount(); ++position) {
        const auto earlier = m_window.Session().RecordSeconds(position - 1);
        const auto later = m_window.Session().RecordSeconds(position);
        ASSERT_TRUE(earlier && later) << position;
        const auto index = static_cast<std::size_t>(position - 1);
        EXPECT_NEAR(*later - *earlier, pass.lineStarts[index] - pass.lineStarts[index - 1], 0.5);
    }
    // Against the clock time of each line, as the chart's context menu offers it.
    auto* chart = Find<ItemChartView>("MSChart1");
    ASSERT_TRUE(chart->CanShowTime());
    chart->SetAxis(ItemChartView::Axis::Time);
    const QDateTime first = m_window.Session().ClockStart()->addMSecs(
        std::llround(*m_window.Session().RecordSeconds(1) * 1000));
    EXPECT_NEAR(chart->PlottedPoints().front().x(), static_cast<double>(first.toMSecsSinceEpoch()),
                1);
    EXPECT_TRUE(chart->HoverText(0).startsWith(
        QStringLiteral("Frame 1 at %1: ").arg(first.time().toString(QStringLiteral("HH:mm:ss")))))
        << chart->HoverText(0).toStdString();

    // Exported with the seconds since listening began and how sure each payload was.
    const QString csv = PathOf(QStringLiteral("heard.csv"));
    m_window.SetExportPathChooser([csv](QWidget*) { return csv; });
    Find<QAction>("MenuFileExport")->trigger();
    const QList<QByteArray> rows = Contents(csv).split('\n');
    ASSERT_EQ(rows.size(), m_window.Store().FrameCount() + 2) << "header, rows, end";
    for (int position = 1; position <= m_window.Store().FrameCount(); ++position) {
        const QList<QByteArray> fields = rows[position].split(',');
        EXPECT_EQ(fields[0], "-");
        EXPECT_EQ(fields[2],
                  QByteArray::number(*m_window.Session().RecordSeconds(position), 'f', 2));
        EXPECT_EQ(fields[6],
                  QByteArray::number(*m_window.Session().RecordConfidence(position), 'f', 3));
    }

    // Every line heard is on disk too, with the UTC time it began, until it is saved.
    const QDir folder(m_journals.path());
    const QStringList journals = folder.entryList({QStringLiteral("listening-*.log")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = folder.filePath(journals.front());
    const JournalContents kept = ReadJournal(journal);
    const QDateTime start = m_window.Session().ClockStart()->toUTC();
    EXPECT_EQ(kept.start, start);
    QStringList heard = lines.mid(1);
    heard.removeAll(QString());
    ASSERT_EQ(static_cast<qsizetype>(kept.lines.size()), heard.size());
    for (qsizetype index = 0; index < heard.size(); ++index) {
        EXPECT_EQ(kept.lines[static_cast<std::size_t>(index)].text, heard[index]);
    }
    for (int position = 1; position <= m_window.Store().FrameCount(); ++position) {
        // The box's line 1 is the user's; the heard lines follow it.
        const auto line = static_cast<std::size_t>(m_window.Store().Origin(position).Line() - 2);
        ASSERT_LT(line, kept.lines.size());
        EXPECT_EQ(kept.lines[line].heardUtc,
                  start.addMSecs(std::llround(*m_window.Session().RecordSeconds(position) * 1000)));
    }
    m_window.SetTranscriptPathChooser(
        [this](QWidget*) { return PathOf(QStringLiteral("heard.txt")); });
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    EXPECT_FALSE(QFile::exists(journal)) << "saved, the journal has served";
}

TEST_F(ListenTest, HeardLinesTheDiskDidNotTakeAreStillAskedAbout) {
    // A file where the journals' folder should be: no journal can be written.
    const QString blocked = WriteFile(QStringLiteral("journals"), QStringLiteral("in the way"));
    m_window.SetJournalFolder(blocked);
    m_window.show();
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    auto* input = m_window.findChild<SoundInput*>();
    ASSERT_NE(input, nullptr);
    audio::TranscribedLine line;
    line.text = BeaconLine(3).toStdString();
    line.confidence.assign(line.text.size(), 1.0);
    emit input->lineHeard(line);
    EXPECT_TRUE(m_window.statusBar()->currentMessage().contains(QStringLiteral("not kept on disk")))
        << m_window.statusBar()->currentMessage().toStdString();
    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));

    const auto asked =
        AnswerWhenAsked(&m_window, QStringLiteral("UnsavedHeardLines"),
                        [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    EXPECT_FALSE(m_window.close());
    EXPECT_TRUE(*asked) << "the line is only in the box";
}

TEST_F(ListenTest, QuittingWhileListeningAsksFirst) {
    m_window.show();
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    auto asked =
        AnswerWhenAsked(&m_window, QStringLiteral("UnsavedHeardLines"), [](QMessageBox* box) {
            EXPECT_TRUE(box->text().contains(QStringLiteral("Listening")))
                << box->text().toStdString();
            box->button(QMessageBox::Cancel)->click();
        });
    EXPECT_FALSE(m_window.close());
    ASSERT_TRUE(*asked);
    EXPECT_TRUE(m_window.IsListening()) << "cancelled: the listening goes on";

    // Save Transcript… and then no file chosen: as Cancel.
    m_window.SetTranscriptPathChooser([](QWidget*) { return QString(); });
    asked = AnswerWhenAsked(&m_window, QStringLiteral("UnsavedHeardLines"),
                            [](QMessageBox* box) { box->button(QMessageBox::Save)->click(); });
    EXPECT_FALSE(m_window.close());
    ASSERT_TRUE(*asked);
    EXPECT_TRUE(m_window.IsListening()) << "no file chosen: the listening goes on";

    asked = AnswerWhenAsked(&m_window, QStringLiteral("UnsavedHeardLines"),
                            [](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); });
    EXPECT_TRUE(m_window.close());
    ASSERT_TRUE(*asked);
    EXPECT_FALSE(m_window.IsListening());
}

TEST_F(ListenTest, ListeningAgainRightAfterStopKeepsTheStoppedListeningApart) {
    // Nothing is played: the test server's one sink is another test's, which may run alongside.
    const QAudioDevice input = *m_input;
    m_window.SetInputChooser([input](QWidget*) { return std::optional<QAudioDevice>(input); });
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());
    const QPointer<SoundInput> first = m_window.findChild<SoundInput*>();
    ASSERT_NE(first, nullptr);

    // Listen again before the first listening has read out what it still holds.
    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 60'000));

    EXPECT_TRUE(m_window.IsListening());
    EXPECT_TRUE(Find<QAction>("MenuAudioStop")->isEnabled());
    EXPECT_EQ(ended.count(), 0) << "the first listening's end is not the second's";
    EXPECT_NE(m_window.statusBar()->currentMessage(), QStringLiteral("Listening stopped"));

    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(m_window.statusBar()->currentMessage(), QStringLiteral("Listening stopped"));
}

TEST_F(ListenTest, LineHeardAsFreeTextIsNoFrameAlsoOnceListeningBeganAgain) {
    // Nothing is played: the test server's one sink is another test's, which may run alongside.
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    const QPointer<SoundInput> first = m_window.findChild<SoundInput*>();
    ASSERT_NE(first, nullptr);
    // Free text that leaves 21 characters once normalised: typed, it would be a frame.
    audio::TranscribedLine freeText = HeardLine(QStringLiteral("QXTI TAH N KELN A 0: B0 4TE J"));
    freeText.beacon = false;
    emit first->lineHeard(HeardLine(BeaconLine(1)));
    emit first->lineHeard(freeText);
    emit first->lineHeard(HeardLine(BeaconLine(2)));
    EXPECT_EQ(m_window.Store().FrameCount(), 2);
    EXPECT_EQ(m_window.Store().Origin(2).Line(), 3);
    const QStringList journals = QDir(m_journals.path()).entryList({QStringLiteral("*.log")});
    EXPECT_EQ(journals.size(), 1);
    const JournalContents kept = ReadJournal(QDir(m_journals.path()).filePath(journals.value(0)));
    EXPECT_EQ(kept.lines.size(), 3U);
    EXPECT_TRUE(kept.lines.size() == 3 && !kept.lines[1].beacon) << "put back, still free text";

    Find<QAction>("MenuAudioStop")->trigger();
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 60'000));
    const QPointer<SoundInput> second = m_window.findChild<SoundInput*>();
    ASSERT_NE(second, nullptr);
    emit second->lineHeard(HeardLine(BeaconLine(3)));
    EXPECT_EQ(m_window.Store().FrameCount(), 3);
    EXPECT_EQ(m_window.Store().Origin(3).Line(), 4);
    // Ended before the window goes: its sound input is not torn down mid-listening.
    Find<QAction>("MenuAudioStop")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 60'000));
}

struct HeardLineCase {
    const char* name;
    QString before;  ///< the box's text when the line arrives
    int cursor;      ///< where the user's cursor stands in it
    QString afterHeard;
    int cursorAfterHeard;
    QString typed;  ///< what the user types next, where the cursor then stands
    QString afterTyping;
};

void PrintTo(const HeardLineCase& row, std::ostream* out) {
    *out << row.name;
}

class HeardLineTest : public ListenTest, public testing::WithParamInterface<HeardLineCase> {
  protected:
    /// Whether the box's marks dim the character at `position` as no part of a frame.
    bool IsDimmed(int position) {
        for (const QTextEdit::ExtraSelection& mark : PasteBox()->extraSelections()) {
            if (mark.cursor.selectionStart() <= position && position < mark.cursor.selectionEnd() &&
                mark.format.hasProperty(QTextFormat::ForegroundBrush)) {
                return true;
            }
        }
        return false;
    }
};

const QString Heard = BeaconLine(3);

const QString Earlier = BeaconLine(2);
const int HeardSize = static_cast<int>(Heard.size()) + 1;  // with its line end

const HeardLineCase HeardLineCases[] = {
    {"IntoAnEmptyBox", QString(), 0, Heard + "\n", HeardSize, QStringLiteral("73"), Heard + "\n73"},
    {"BelowTheLineTheUserIsTyping", QStringLiteral("pass 12 AOS"), 11,
     "pass 12 AOS\n" + Heard + "\n", 11, QStringLiteral(" ok"), "pass 12 AOS ok\n" + Heard + "\n"},
    {"BelowTheLineTheUserIsEditing", QStringLiteral("pass AOS"), 5, "pass AOS\n" + Heard + "\n", 5,
     QStringLiteral("12 "), "pass 12 AOS\n" + Heard + "\n"},
    {"OnTheEmptyLineAfterTheLastHeardLine", Earlier + "\n", static_cast<int>(Earlier.size()) + 1,
     Earlier + "\n" + Heard + "\n", static_cast<int>(Earlier.size()) + 1 + HeardSize,
     QStringLiteral("73"), Earlier + "\n" + Heard + "\n73"},
};

TEST_P(HeardLineTest, GoesOnALineOfItsOwnWithItsLineEndAndIsMarkedAsAFrame) {
    const HeardLineCase& row = GetParam();
    // The marks are drawn for the lines on screen.
    m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    auto* input = m_window.findChild<SoundInput*>();
    ASSERT_NE(input, nullptr);
    PasteBox()->setPlainText(row.before);
    QTextCursor cursor(PasteBox()->document());
    cursor.setPosition(row.cursor);
    PasteBox()->setTextCursor(cursor);

    emit input->lineHeard(HeardLine(Heard));
    EXPECT_EQ(PasteBox()->toPlainText().toStdString(), row.afterHeard.toStdString());
    EXPECT_EQ(PasteBox()->textCursor().position(), row.cursorAfterHeard)
        << "the cursor stays in the user's text, or below the lines heard";
    // Each line by what it is: frames plain, the user's other text dimmed.
    for (QTextBlock block = PasteBox()->document()->begin(); block.isValid();
         block = block.next()) {
        if (block.text().isEmpty()) {
            continue;
        }
        const bool frame = block.text().startsWith(QStringLiteral("QX7KVN"));
        for (int at = 0; at < block.length() - 1; ++at) {
            ASSERT_EQ(IsDimmed(block.position() + at), !frame)
                << block.text().toStdString() << ", character " << at;
        }
    }

    PasteBox()->setFocus();
    QTest::keyClicks(PasteBox(), row.typed);
    EXPECT_EQ(PasteBox()->toPlainText().toStdString(), row.afterTyping.toStdString());
    FrameStore heard;
    DecodeText(heard, std::u16string_view(reinterpret_cast<const char16_t*>(Heard.utf16()),
                                          static_cast<std::size_t>(Heard.size())));
    ASSERT_GE(m_window.Store().FrameCount(), 1);
    EXPECT_TRUE(m_window.Store().Origin(m_window.Store().FrameCount()).Payload() ==
                heard.Origin(1).Payload())
        << "the heard frame is whole";
}

INSTANTIATE_TEST_SUITE_P(WhereTheUserIs, HeardLineTest, testing::ValuesIn(HeardLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LostInputCase {
    const char* name;
    const char* takeAway;  ///< what the test server's script is told
    QString reason;
    /// What Listen says while it is gone, with the input chosen before; none when the input
    /// dialog would no longer offer it.
    std::optional<QString> listenWhileGone;
};

void PrintTo(const LostInputCase& row, std::ostream* out) {
    *out << row.name;
}

class LostInputTest : public ListenTest, public testing::WithParamInterface<LostInputCase> {
  protected:
    void TearDown() override {
        // Later tests, and anything else on this machine that uses the test server, find it
        // as it was, whatever became of the test.
        if (m_tookAway) {
            const auto [status, said] = RunSoundServerScript();
            EXPECT_EQ(status, 0) << said;
        }
        ListenTest::TearDown();
    }

    bool m_tookAway = false;
};

// The input first: once Qt has found a restarted server again it still lists the inputs of
// the server before, and an input removed after that seems to stay.
const LostInputCase LostInputCases[] = {
    {"InputIsRemoved", "--remove-input",
     QStringLiteral("The input KELMA-test-input stopped: it was unplugged or removed"),
     std::nullopt},
    {"SoundServerStops", "--stop",
     QStringLiteral("The input KELMA-test-input stopped: connection to the sound server lost"),
     QStringLiteral(
         "The input KELMA-test-input could not be opened: no connection to the sound server")},
};

TEST_P(LostInputTest, StopsTheListeningSayingWhyAndTheBoxKeepsEverything) {
    const LostInputCase& row = GetParam();
    bench::PassOptions options = CleanPass(1, 31);
    options.wpm = 30;
    options.leadSeconds = 1;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    Paste(QStringLiteral("pass 12 AOS"));
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    // Taken away as soon as the pass has played: the decoder still waits for the silence that
    // ends its line.
    Play(pass.path);
    const auto [status, said] = RunSoundServerScript({QString::fromLatin1(row.takeAway)});
    if (status == NotTheTestsServer) {
        if (qEnvironmentVariable("KELMA_REQUIRE_SOUND_SERVER") == QStringLiteral("1")) {
            FAIL() << said;
        }
        GTEST_SKIP() << said;
    }
    m_tookAway = true;
    ASSERT_EQ(status, 0) << said;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window.IsListening(); }, 30'000));
    if (row.listenWhileGone) {
        Listen(m_input);
        EXPECT_FALSE(m_window.IsListening());
    }
    // Back at once: Qt's sound layer looks for a lost server once, three seconds later.
    const auto [restarted, restartSaid] = RunSoundServerScript();
    ASSERT_EQ(restarted, 0) << restartSaid;

    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 60'000));
    QStringList problems{row.reason};
    if (row.listenWhileGone) {
        problems << *row.listenWhileGone;
    }
    EXPECT_EQ(ListenProblems().join(QLatin1Char('|')).toStdString(),
              problems.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(m_window.statusBar()->currentMessage().toStdString(), row.reason.toStdString());
    EXPECT_FALSE(Find<QAction>("MenuAudioStop")->isEnabled());
    EXPECT_EQ(AudioWindowShown()->findChild<QLabel*>(QStringLiteral("AudioSource"))->text(),
              QStringLiteral("Listening to KELMA-test-input (stopped)"));
    EXPECT_TRUE(PasteBox()->toPlainText().startsWith(QStringLiteral("pass 12 AOS\n")))
        << PasteBox()->toPlainText().toStdString();
    ExpectSameFrames(m_window.Store(), pass.Frames());

    ASSERT_TRUE(QTest::qWaitFor(TestInputOpens, 30'000)) << "Qt did not find the input again";
    Listen();
    ASSERT_TRUE(m_window.IsListening());
    EXPECT_EQ(m_window.statusBar()->currentMessage(),
              QStringLiteral("Listening to KELMA-test-input"));
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 2; }, 60'000));
    EXPECT_EQ(m_window.statusBar()->currentMessage(), QStringLiteral("Listening stopped"));
}

INSTANTIATE_TEST_SUITE_P(WhileListening, LostInputTest, testing::ValuesIn(LostInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma::ui
