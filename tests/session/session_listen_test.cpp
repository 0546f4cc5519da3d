// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// A listening run without a window, through a real sound server: a recording played into the
// test server's null sink comes back through its monitor, offered as an input
// (tools/start-test-sound-server), and the session decodes it as it plays.

#include "decoder/text_decoding.h"
#include "paste_text.h"
#include "session/decode_session.h"
#include "session/listening.h"
#include "session/listening_journal.h"
#include "session/sound_input.h"
#include "support/payload_lines.h"
#include "support/temp_folder.h"
#include "support/test_sound_server.h"
#include "testsignals/cw_generator.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace kelma {
namespace {

/// A beacon line as the decoder hands it over, sure of every character, told apart by
/// `hours`.
audio::TranscribedLine HeardLine(int hours, double seconds) {
    audio::TranscribedLine line;
    line.text = QString::fromStdU16String(test::PayloadWithHours(hours)).toStdString();
    line.confidence.assign(line.text.size(), 1.0);
    line.startSeconds = seconds;
    line.endSeconds = seconds;
    line.beacon = true;
    return line;
}

class SessionListenTest : public test::TempFolderTest {
  protected:
    SessionListenTest() : m_listening(PathOf(QStringLiteral("journals"))) {
        // As the window puts each heard line into its box and the session takes it.
        QObject::connect(&m_listening, &Listening::lineHeard,
                         [this](const audio::TranscribedLine& line, bool timed) {
                             test::PutHeardLine(m_session, m_paste, line, timed);
                         });
    }

    void SetUp() override { m_input = test::TestInputOrSkip(); }

    /// Listens to the test input, as Audio > Listen does.
    void Listen() {
        const QDateTime start = QDateTime::currentDateTime();
        ASSERT_EQ(m_listening.Start(*m_input, {}, start), std::nullopt);
        m_session.StartListeningTimes(start);
    }

    DecodeSession m_session;
    test::PasteText m_paste{m_session.PasteLines()};
    Listening m_listening;
    std::optional<QAudioDevice> m_input;
};

TEST_F(SessionListenTest, PassPlayedIntoTheInputBecomesTheRunAtTheTimesItWasHeard) {
    const QString player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    ASSERT_FALSE(player.isEmpty()) << "paplay (pulseaudio-utils) is needed";
    bench::PassOptions options;
    options.frameCount = 2;
    options.seed = 21;
    options.snrDb = 10;
    options.wpm = 30;
    options.leadSeconds = 1;
    bench::PassSynthesizer pass(options);
    const QString recording = PathOf(QStringLiteral("pass.wav"));
    ASSERT_EQ(bench::WriteRecording(recording.toStdString(), pass, "wav16"), "");

    Listen();
    ASSERT_TRUE(m_listening.IsListening());
    QSignalSpy rows(&m_listening, &Listening::rowHeard);
    // When each beacon line reached the session: at its end, well after it began.
    std::vector<qint64> beaconLinesTaken;
    QObject::connect(&m_listening, &Listening::lineHeard,
                     [&](const audio::TranscribedLine& line, bool) {
                         if (line.beacon) {
                             beaconLinesTaken.push_back(QDateTime::currentMSecsSinceEpoch());
                         }
                     });
    QProcess play;
    play.start(player,
               {QStringLiteral("--device=") +
                    qEnvironmentVariable("KELMA_TEST_SINK", QStringLiteral("kelma_test_sink")),
                recording});
    ASSERT_TRUE(play.waitForStarted());
    const qint64 playStarted = QDateTime::currentMSecsSinceEpoch();
    // The event loop runs meanwhile: the session hears the pass as it plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return play.state() == QProcess::NotRunning; }, 180'000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
    QSignalSpy ended(&m_listening, &Listening::ended);
    QSignalSpy stopped(&m_listening, &Listening::stoppedListening);
    m_listening.Stop();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(m_listening.IsListening());
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(ended.front().front().value<std::optional<QString>>(), std::nullopt);
    EXPECT_GT(rows.count(), 0) << "the waterfall's rows came while it played";

    std::u16string truth;
    for (const std::string& line : pass.Lines()) {
        truth += QString::fromStdString(line).toStdU16String() + u"\r\n";
    }
    FrameStore expected;
    DecodeText(expected, truth);
    ASSERT_EQ(m_session.Store().FrameCount(), expected.FrameCount());
    for (int position = 1; position <= expected.FrameCount(); ++position) {
        EXPECT_TRUE(m_session.Store().Origin(position).Payload() ==
                    expected.Origin(position).Payload())
            << "frame " << position;
    }
    // The gaps between the frames' times are the recording's.
    for (int position = 2; position <= m_session.Store().FrameCount(); ++position) {
        const auto earlier = m_session.RecordSeconds(position - 1);
        const auto later = m_session.RecordSeconds(position);
        ASSERT_TRUE(earlier && later) << position;
        const auto index = static_cast<std::size_t>(position - 1);
        EXPECT_NEAR(*later - *earlier, pass.LineStarts()[index] - pass.LineStarts()[index - 1],
                    0.5);
    }

    // Each frame's UTC time is when its line began by the audio's own clock: the recording's
    // line start after the playing began, not the moment the line was decoded at its end.
    ASSERT_EQ(beaconLinesTaken.size(), static_cast<std::size_t>(m_session.Store().FrameCount()));
    for (int position = 1; position <= m_session.Store().FrameCount(); ++position) {
        const std::optional<std::int64_t> utc = m_session.RecordUtc(position);
        ASSERT_TRUE(utc.has_value()) << position;
        const auto index = static_cast<std::size_t>(position - 1);
        const double lineStart = pass.LineStarts()[index];
        EXPECT_NEAR(static_cast<double>(*utc - playStarted), lineStart * 1000, 1000) << position;
        const double lineEnd = index + 1 < pass.LineStarts().size()
                                   ? pass.LineStarts()[index + 1] - options.lineGapSeconds
                                   : static_cast<double>(pass.TotalSamples()) / pass.SampleRate() -
                                         options.leadSeconds;
        const double lineLength = lineEnd - lineStart;
        EXPECT_LT(static_cast<double>(*utc),
                  static_cast<double>(beaconLinesTaken[index]) - lineLength * 1000 / 2)
            << position;
    }

    // Every line is in the run's journal too, with the UTC time it began.
    const QDir folder(PathOf(QStringLiteral("journals")));
    const QStringList journals = folder.entryList({QStringLiteral("listening-*.log")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const JournalContents kept = ReadJournal(folder.filePath(journals.front()));
    EXPECT_EQ(kept.start, m_session.ClockStart()->toUTC());
    ASSERT_GE(kept.lines.size(), static_cast<std::size_t>(m_session.Store().FrameCount()));
    const std::int64_t firstLine = m_session.Store().Origin(1).Line();
    EXPECT_EQ(kept.lines[static_cast<std::size_t>(firstLine - 1)].heardUtc,
              kept.start.addMSecs(std::llround(*m_session.RecordSeconds(1) * 1000)));
    EXPECT_TRUE(m_listening.Runs().HoldUnsavedLines());
}

TEST_F(SessionListenTest, ListeningAgainKeepsTheEarlierListeningsLinesUntimedAndItsEndItsOwn) {
    // Nothing is played: the test server's one sink may be another test's.
    Listen();
    const QPointer<SoundInput> first = m_listening.findChild<SoundInput*>();
    ASSERT_NE(first, nullptr);
    emit first->lineHeard(HeardLine(0, 3));
    ASSERT_EQ(m_session.Store().FrameCount(), 1);
    EXPECT_EQ(m_session.RecordSeconds(1), 3.0);

    QSignalSpy ended(&m_listening, &Listening::ended);
    QSignalSpy rows(&m_listening, &Listening::rowHeard);
    m_listening.Stop();
    Listen();
    const QList<SoundInput*> inputs = m_listening.findChildren<SoundInput*>();
    ASSERT_EQ(inputs.size(), 2) << "the first still reads out what it held";
    SoundInput* const second = inputs.front() == first ? inputs.back() : inputs.front();
    emit first->rowHeard(audio::SpectrumRow{});
    EXPECT_EQ(rows.count(), 0) << "the first's waterfall is not the second's";
    emit first->lineHeard(HeardLine(1, 5));
    emit second->lineHeard(HeardLine(2, 7));
    ASSERT_EQ(m_session.Store().FrameCount(), 3);
    EXPECT_EQ(m_session.RecordSeconds(2), std::nullopt) << "the first's clock is not the second's";
    EXPECT_EQ(m_session.RecordSeconds(3), 7.0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 60'000));
    EXPECT_EQ(ended.count(), 0) << "the first listening's end is not the second's";
    EXPECT_TRUE(m_listening.IsListening());
    m_listening.Stop();
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(SessionListenTest, AbandonedListeningEndsAtOnceWithoutItsHeldLines) {
    Listen();
    const QPointer<SoundInput> input = m_listening.findChild<SoundInput*>();
    ASSERT_NE(input, nullptr);
    QSignalSpy stopped(&m_listening, &Listening::stoppedListening);
    m_listening.Abandon();
    EXPECT_TRUE(input.isNull());
    EXPECT_FALSE(m_listening.IsListening());
    EXPECT_EQ(stopped.count(), 1);
    m_listening.Abandon();
    EXPECT_EQ(stopped.count(), 1) << "nothing listened to, nothing stops";
}

}  // namespace
}  // namespace kelma
