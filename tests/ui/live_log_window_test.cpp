// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Audio > Log Frames To…: the frames heard written to a file the moment each is decoded,
// through the window, and through the real test sound server while a pass plays.

#include "heard_line_rows.h"
#include "recording_fixture.h"
#include "session/listening.h"
#include "sharing/station_settings.h"
#include "support/small_tmpfs.h"
#include "support/test_sound_server.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

namespace kelma::ui {
namespace {

class LiveLogWindowTest : public RecordingWindowTest {
  protected:
    /// Audio > Log Frames To…, with `path` as what the dialog hands back.
    void LogTo(const QString& path) {
        m_window.SetLiveLogPathChooser([path](QWidget*) { return path; });
        Find<QAction>("MenuAudioLogFrames")->trigger();
    }
    QAction* LogAction() { return Find<QAction>("MenuAudioLogFrames"); }
    QLabel* LogStatus() { return Find<QLabel>("LiveLogStatus"); }
    QString LogProblem() {
        auto* box = m_window.findChild<QMessageBox*>(QStringLiteral("LiveLogProblem"));
        return box == nullptr ? QString() : box->text();
    }
    /// A line as the listening hands it to the window, its characters three quarters sure.
    void Hear(const QString& text, bool beacon = true) {
        audio::TranscribedLine line;
        line.text = text.toStdString();
        line.confidence.assign(line.text.size(), 0.75);
        line.beacon = beacon;
        Hear(line);
    }
    void Hear(const audio::TranscribedLine& line) {
        emit m_window.findChild<Listening*>()->lineHeard(line, true);
    }
    QByteArray Exported() const {
        return QByteArray::fromStdString(m_window.Session().RunCsvText());
    }
};

TEST_F(LiveLogWindowTest, EachFrameHeardIsInTheLogAsTheExportWritesItAndCountedOnTheStatusLine) {
    const QString path = PathOf(QStringLiteral("pass.csv"));
    EXPECT_FALSE(LogStatus()->isVisible());
    m_window.show();
    LogTo(path);
    EXPECT_TRUE(LogAction()->isChecked());
    EXPECT_EQ(LogProblem(), QString());
    EXPECT_EQ(LogStatus()->text(), QStringLiteral("Logging to pass.csv: 0 frame(s)"));
    EXPECT_TRUE(LogStatus()->isVisible());

    Paste(BeaconLine(1));
    Hear(BeaconLine(2));
    Hear(QStringLiteral("CQ CQ DE N0CALL"), false);
    Hear(BeaconLine(3));
    ASSERT_EQ(m_window.Store().FrameCount(), 3);
    // Only the frames heard, with the export's columns and the same values.
    QList<QByteArray> exported = Exported().split('\n');
    exported.removeAt(1);  // the typed frame
    EXPECT_EQ(Contents(path), exported.join('\n'));
    EXPECT_EQ(LogStatus()->text(), QStringLiteral("Logging to pass.csv: 2 frame(s)"));

    // Unchecked, the log stays as it is and takes nothing more.
    LogAction()->trigger();
    EXPECT_FALSE(LogAction()->isChecked());
    EXPECT_FALSE(LogStatus()->isVisible());
    Hear(BeaconLine(4));
    EXPECT_EQ(Contents(path), exported.join('\n'));

    // Checked again with the same file, it goes on after what it holds.
    LogTo(path);
    Hear(BeaconLine(5));
    EXPECT_EQ(Contents(path).count('\n'), 4) << "one header, three frames";
    EXPECT_TRUE(Contents(path).endsWith(Exported().split('\n').at(5) + '\n'));
    EXPECT_EQ(LogStatus()->text(), QStringLiteral("Logging to pass.csv: 1 frame(s)"));
}

TEST_F(LiveLogWindowTest, FramesHeardOnceTheWindowKeepsNoMoreAreLoggedAsTheFirst) {
    const QString path = PathOf(QStringLiteral("long.csv"));
    LogTo(path);
    // A station listening over several passes: more frames than the window keeps, and free
    // text among those it does not keep.
    constexpr int FreeTextLine = FrameCapacity + 3;
    constexpr int LastLine = FrameCapacity + 6;
    QByteArray expected = QByteArray::fromStdString(CsvHeader());
    QByteArray kept;
    for (int line = 1; line <= LastLine; ++line) {
        if (line == FreeTextLine) {
            Hear(QStringLiteral("CQ CQ DE N0CALL"), false);
            continue;
        }
        const audio::TranscribedLine heard = LongListeningLine(line);
        Hear(heard);
        expected +=
            ExportedHeardRow(heard, line, line < FreeTextLine ? line : line - 1, std::nullopt) +
            '\n';
        if (line == FrameCapacity) {
            // Those the window keeps, as the export writes them.
            kept = expected;
            EXPECT_EQ(Exported().toStdString(), kept.toStdString());
        }
    }
    ASSERT_TRUE(m_window.Store().IsFull());
    EXPECT_EQ(m_window.Store().PayloadCount(), LastLine - 1);
    EXPECT_EQ(Contents(path).toStdString(), expected.toStdString());
    EXPECT_EQ(Exported().toStdString(), kept.toStdString()) << "the export keeps the first only";
    EXPECT_EQ(LogStatus()->text(),
              QStringLiteral("Logging to long.csv: %1 frame(s)").arg(LastLine - 1));
}

TEST_F(LiveLogWindowTest, JsonLinesCarryTheStationOfTheSettings) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("kelma4-decoder"), QStringLiteral("kelma4-decoder"));
    SaveStationSettings(settings, {QStringLiteral("N0CALL"), QStringLiteral("JO62qm"), 0, {}});
    settings.sync();
    const QString path = PathOf(QStringLiteral("pass.jsonl"));
    LogTo(path);
    Hear(BeaconLine(2));
    const QJsonObject record = QJsonDocument::fromJson(Contents(path)).object();
    EXPECT_EQ(record.value(QStringLiteral("station")).toObject(),
              (QJsonObject{{QStringLiteral("callSign"), QStringLiteral("N0CALL")},
                           {QStringLiteral("locator"), QStringLiteral("JO62qm")}}));
    EXPECT_EQ(record.value(QStringLiteral("payload")).toString(),
              QStringLiteral("00B41E209088807095A2A"));
    SaveStationSettings(settings, {});
}

TEST_F(LiveLogWindowTest, FileThatIsNoLogIsRefusedAndLeftAsItIs) {
    const QString path = WriteFile(QStringLiteral("accounts.csv"), QStringLiteral("date,amount\n"));
    LogTo(path);
    EXPECT_FALSE(LogAction()->isChecked());
    EXPECT_TRUE(LogProblem().contains(QStringLiteral("accounts.csv")))
        << LogProblem().toStdString();
    EXPECT_TRUE(LogProblem().contains(QStringLiteral("left as it is")))
        << LogProblem().toStdString();
    EXPECT_FALSE(LogStatus()->isVisible());
    Hear(BeaconLine(2));
    EXPECT_EQ(Contents(path), QByteArray("date,amount\n"));

    // A dialog cancelled logs nothing either.
    LogTo(QString());
    EXPECT_FALSE(LogAction()->isChecked());
}

class LiveLogFullDiskWindowTest : public LiveLogWindowTest {
  protected:
    void SetUp() override { m_disk.MountOrSkip(PathOf(QStringLiteral("disk"))); }
    test::SmallTmpfs m_disk;
};

TEST_F(LiveLogFullDiskWindowTest, DiskFullStopsTheLogWithAMessageAndLosesNothing) {
    const QString path = m_disk.PathOn(QStringLiteral("pass.csv"));
    LogTo(path);
    Hear(BeaconLine(1));
    m_disk.Fill();
    int heard = 1;
    while (LogAction()->isChecked() && heard < 64) {
        Hear(BeaconLine(++heard));
    }
    ASSERT_FALSE(LogAction()->isChecked()) << "the log never ran out of room";
    EXPECT_TRUE(LogProblem().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << LogProblem().toStdString();
    EXPECT_FALSE(LogStatus()->isVisible());
    EXPECT_EQ(m_window.Store().FrameCount(), heard) << "every frame stays in the window";
    // Every frame but the last, whole, as the export writes them.
    const QList<QByteArray> exported = Exported().split('\n');
    EXPECT_EQ(Contents(path), exported.mid(0, heard).join('\n') + '\n');
}

/// The window listening to the test sound server while a generated pass plays into it.
class LiveLogListenTest : public LiveLogWindowTest {
  protected:
    void SetUp() override {
        m_input = test::TestInputOrSkip();
        m_player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        if (m_input) {
            ASSERT_FALSE(m_player.isEmpty()) << "paplay (pulseaudio-utils) is needed";
        }
    }

    std::optional<QAudioDevice> m_input;
    QString m_player;
};

TEST_F(LiveLogListenTest, LogHoldsEachFrameAsItIsHeardBeforeStop) {
    bench::PassOptions options = CleanPass(2, 17);
    options.wpm = 30;
    options.leadSeconds = 1;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    const QString path = PathOf(QStringLiteral("live.csv"));
    LogTo(path);
    const QAudioDevice input = *m_input;
    m_window.SetInputChooser([input](QWidget*) { return std::optional<QAudioDevice>(input); });
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());

    QProcess player;
    player.start(m_player,
                 {QStringLiteral("--device=") +
                      qEnvironmentVariable("KELMA_TEST_SINK", QStringLiteral("kelma_test_sink")),
                  pass.path});
    ASSERT_TRUE(player.waitForStarted());
    // Whenever the window shows a new frame, the log already holds it.
    int shown = 0;
    int behind = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (m_window.Store().FrameCount() != shown) {
                shown = m_window.Store().FrameCount();
                behind += Contents(path).count('\n') - 1 == shown ? 0 : 1;
            }
            return player.state() == QProcess::NotRunning;
        },
        180'000));
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_GE(shown, 1) << "no frame came while the pass played";
    EXPECT_EQ(behind, 0) << "a frame shown before it was in the log";
    EXPECT_EQ(Contents(path), Exported()) << "still listening: every frame so far, in full";

    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
    ExpectSameFrames(m_window.Store(), pass.Frames());
    EXPECT_EQ(Contents(path), Exported()) << "and those read out after Stop";
}

}  // namespace
}  // namespace kelma::ui
