// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Audio > Listen through a real sound server: a recording played into the test server's
// null sink comes back through its monitor, offered as an input (tools/start-test-sound-server),
// and the window decodes it as it plays.

#include "recording_fixture.h"
#include "ui/audio_choices.h"
#include "ui/item_chart_view.h"
#include "ui/sound_input.h"
#include "ui/waterfall_view.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <cmath>
#include <optional>

namespace kelma::ui {
namespace {

/// The input the test server offers, as Qt lists it; none when no such server runs.
std::optional<QAudioDevice> TestInput() {
    const QByteArray source = qgetenv("KELMA_TEST_SOURCE").isEmpty()
                                  ? QByteArrayLiteral("kelma_test_input")
                                  : qgetenv("KELMA_TEST_SOURCE");
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == source) {
            return input;
        }
    }
    return std::nullopt;
}

class ListenTest : public RecordingWindowTest {
  protected:
    void SetUp() override {
        m_input = TestInput();
        if (!m_input) {
            const char* message =
                "no test sound server: start one with `eval \"$(tools/start-test-sound-server)\"`";
            if (qEnvironmentVariable("KELMA_REQUIRE_SOUND_SERVER") == QStringLiteral("1")) {
                FAIL() << message;
            }
            GTEST_SKIP() << message;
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
    QTRY_VERIFY_WITH_TIMEOUT(waterfall->RowCount() > 0, 10'000);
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
        EXPECT_EQ(fields[5],
                  QByteArray::number(*m_window.Session().RecordConfidence(position), 'f', 3));
    }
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
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 60'000);

    EXPECT_TRUE(m_window.IsListening());
    EXPECT_TRUE(Find<QAction>("MenuAudioStop")->isEnabled());
    EXPECT_EQ(ended.count(), 0) << "the first listening's end is not the second's";
    EXPECT_NE(m_window.statusBar()->currentMessage(), QStringLiteral("Listening stopped"));

    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(m_window.statusBar()->currentMessage(), QStringLiteral("Listening stopped"));
}

}  // namespace
}  // namespace kelma::ui
