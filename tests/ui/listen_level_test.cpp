// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The Listen dialog's level through a real sound server: a tone played into the test
// server's sink shows on the meter of the input chosen, and the dialog lets the input go
// when it closes, so that the listening opens it alone.

#include "recording_fixture.h"
#include "support/test_sound_server.h"
#include "ui/audio_choices.h"
#include "ui/level_meter.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace kelma::ui {
namespace {

/// The streams recording from the test server now: the dialog's probe, the listening's.
int RecordingStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                          QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10'000) || pactl.exitCode() != 0) {
        return -1;
    }
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

class LevelListenTest : public RecordingWindowTest {
  protected:
    void SetUp() override {
        m_input = test::TestInputOrSkip();
        if (!m_input) {
            return;
        }
        m_player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        ASSERT_FALSE(m_player.isEmpty()) << "paplay (pulseaudio-utils) is needed";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty());
        // The server's own, such as one that offers the sink's monitor as an input.
        m_serversStreams = RecordingStreams();
        ASSERT_GE(m_serversStreams, 0) << "pactl could not list the streams";
        // Four seconds of a steady 700 Hz tone at a tenth of full scale: −20 dBFS.
        constexpr int Rate = 8000;
        std::vector<float> tone(4 * Rate);
        for (std::size_t index = 0; index < tone.size(); ++index) {
            tone[index] = static_cast<float>(
                0.1 * std::sin(2 * std::numbers::pi * 700 * static_cast<double>(index) / Rate));
        }
        m_tone = PathOf(QStringLiteral("tone.wav"));
        ASSERT_EQ(bench::WriteSamples(m_tone.toStdString(), tone, Rate, "wav16"), "");
    }

    /// Starts playing `path` into the test sink, as a receiver's audio comes in.
    void StartPlaying(QProcess& player, const QString& path) const {
        const QString sink =
            qEnvironmentVariable("KELMA_TEST_SINK", QStringLiteral("kelma_test_sink"));
        player.start(m_player, {QStringLiteral("--device=") + sink, path});
        EXPECT_TRUE(player.waitForStarted());
    }
    void StartTone(QProcess& player) const { StartPlaying(player, m_tone); }

    /// Audio > Listen through the real dialog, with the test input chosen there.
    void ListenThroughTheDialog() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ChooseTestInput(dialog);
            dialog->accept();
        });
        Find<QAction>("MenuAudioListen")->trigger();
    }

    void TearDown() override {
        // The input before its sink, which would take it along.
        for (auto module = m_modules.crbegin(); module != m_modules.crend(); ++module) {
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), *module});
        }
    }

    /// In the open Listen dialog: the input of that description chosen.
    static LevelMeter* ChooseInput(QDialog* dialog, const QString& description) {
        auto* devices = dialog->findChild<QComboBox*>(QStringLiteral("InputDevice"));
        EXPECT_NE(devices, nullptr);
        const int index = devices->findText(description);
        EXPECT_GE(index, 0) << description.toStdString();
        devices->setCurrentIndex(index);
        return dialog->findChild<LevelMeter*>(QStringLiteral("ListenLevel"));
    }
    LevelMeter* ChooseTestInput(QDialog* dialog) const {
        return ChooseInput(dialog, m_input->description());
    }

    /// A second input, of a sink that nothing plays into, once Qt lists it.
    void AddQuietInput() {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=kelma_quiet_sink")},
              QStringList{QStringLiteral("module-remap-source"),
                          QStringLiteral("source_name=kelma_quiet_input"),
                          QStringLiteral("master=kelma_quiet_sink.monitor"),
                          QStringLiteral("source_properties=device.description=") + QuietInput}}) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"),
                        QStringList{QStringLiteral("load-module")} + arguments);
            ASSERT_TRUE(pactl.waitForFinished(10'000));
            ASSERT_EQ(pactl.exitCode(), 0) << pactl.readAllStandardError().toStdString();
            m_modules << QString::fromLatin1(pactl.readAllStandardOutput().trimmed());
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
                return std::any_of(inputs.begin(), inputs.end(), [](const QAudioDevice& input) {
                    return input.description() == QuietInput;
                });
            },
            10'000));
        m_serversStreams = RecordingStreams();
    }

    static constexpr QLatin1StringView QuietInput{"KELMA-quiet-input"};

    std::optional<QAudioDevice> m_input;
    QString m_player;
    QString m_tone;
    int m_serversStreams = 0;
    QStringList m_modules;
};

TEST_F(LevelListenTest, DialogShowsTheChosenInputsLevelAndLetsItGoOnClose) {
    for (const bool accept : {false, true}) {
        std::optional<double> silentDb;
        std::optional<double> toneDb;
        int streamsOpen = -1;
        QProcess player;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            LevelMeter* level = ChooseTestInput(dialog);
            ASSERT_NE(level, nullptr);
            QTest::qWait(500);
            silentDb = level->PeakDb();
            StartTone(player);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return level->PeakDb() && *level->PeakDb() > -30; }, 10'000));
            // Past the server's first block, which may hold the tone's start alone.
            QTest::qWait(1000);
            toneDb = level->PeakDb();
            streamsOpen = RecordingStreams();
            accept ? dialog->accept() : dialog->reject();
        });
        const std::optional<QAudioDevice> chosen = ChooseInputWithDialog(&m_window);
        EXPECT_TRUE(!silentDb || *silentDb < -50) << "the sink is silent before the tone";
        ASSERT_TRUE(toneDb.has_value()) << "the tone never showed";
        EXPECT_NEAR(*toneDb, -20, 1.5);
        EXPECT_EQ(streamsOpen, m_serversStreams + 1) << "the dialog listens to the input, once";
        EXPECT_EQ(RecordingStreams(), m_serversStreams) << "the input is let go on close";
        EXPECT_EQ(chosen.has_value(), accept);
        if (chosen) {
            EXPECT_EQ(chosen->id(), m_input->id());
        }
        player.kill();
        player.waitForFinished();
    }
}

TEST_F(LevelListenTest, DialogLevelFollowsTheInputChosen) {
    AddQuietInput();
    ASSERT_FALSE(HasFatalFailure());
    QProcess player;
    std::vector<std::optional<double>> heard;
    int streamsAfterSwitch = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        LevelMeter* level = ChooseTestInput(dialog);
        ASSERT_NE(level, nullptr);
        StartTone(player);
        const auto loud = [level] { return level->PeakDb() && *level->PeakDb() > -30; };
        const auto quiet = [level] { return !level->PeakDb() || *level->PeakDb() < -50; };
        heard.push_back(QTest::qWaitFor(loud, 10'000) ? level->PeakDb() : std::nullopt);
        // The tone plays on into the test input; the quiet input hears none of it.
        ChooseInput(dialog, QuietInput);
        EXPECT_TRUE(QTest::qWaitFor(quiet, 2'000)) << "the meter follows the input chosen";
        QTest::qWait(500);
        EXPECT_TRUE(quiet());
        streamsAfterSwitch = RecordingStreams();
        ChooseTestInput(dialog);
        heard.push_back(QTest::qWaitFor(loud, 2'000) ? level->PeakDb() : std::nullopt);
        dialog->reject();
    });
    EXPECT_FALSE(ChooseInputWithDialog(&m_window).has_value());
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_TRUE(heard[0].has_value()) << "the test input's tone showed";
    EXPECT_TRUE(heard[1].has_value()) << "and showed again once chosen again";
    EXPECT_EQ(streamsAfterSwitch, m_serversStreams + 1) << "the input left is let go";
    EXPECT_EQ(RecordingStreams(), m_serversStreams);
    player.kill();
    player.waitForFinished();
}

TEST_F(LevelListenTest, ListeningOpensTheInputTheDialogLetGo) {
    ListenThroughTheDialog();
    ASSERT_TRUE(m_window.IsListening());
    EXPECT_EQ(RecordingStreams(), m_serversStreams + 1) << "the listening's stream alone";

    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
}

TEST_F(LevelListenTest, AudioWindowTellsTheRatioOfThePassHeard) {
    bench::PassOptions options = CleanPass(1, 21);
    options.snrDb = 15;
    options.wpm = 30;
    options.leadSeconds = 1;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    ListenThroughTheDialog();
    ASSERT_TRUE(m_window.IsListening());
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    auto* snr = window->findChild<QLabel*>(QStringLiteral("AudioSnr"));
    ASSERT_NE(snr, nullptr);
    EXPECT_EQ(snr->text(), QStringLiteral("SNR –")) << "nothing heard yet";

    QProcess player;
    StartPlaying(player, pass.path);
    // The event loop runs meanwhile: the window hears the pass as it plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, 180'000));
    // Told once a second, of the audio the decoder has followed the tone through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return snr->text() != QStringLiteral("SNR –"); }, 10'000));
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^SNR (\\d+) dB$")).match(snr->text());
    ASSERT_TRUE(told.hasMatch()) << snr->text().toStdString();
    EXPECT_NEAR(told.captured(1).toInt(), 15, 2) << "through the sound server and back";

    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(snr->text(), told.captured(0)) << "the last ratio stays after the listening";
}

}  // namespace
}  // namespace kelma::ui
