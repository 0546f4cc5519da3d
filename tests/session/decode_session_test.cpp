// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The session without a window: a paste, a log and a recording each made a run, and what
// the session then writes and refuses to write.

#include "session/decode_session.h"

#include "decoder/text_decoding.h"
#include "loginput/log_file.h"
#include "paste_text.h"
#include "support/payload_lines.h"
#include "support/temp_folder.h"
#include "testsignals/cw_generator.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelma {
namespace {

/// For an edit that touched no line heard as free text.
std::u16string NoText(std::int64_t) {
    return {};
}

/// Waits until the load or probe's work on its thread is done.
template <typename Load>
void Finish(Load& load) {
    // Asks first, because a spy made after the signal was sent would wait out the full 120 s.
    if (!load.Job().IsFinished()) {
        QSignalSpy finished(&load.Job(), &BackgroundJob::finished);
        ASSERT_TRUE(finished.wait(120'000));
    }
}

// Gives each test a session, a paste text that edits the session's own lines, and a temporary
// folder. The helpers take the steps the window takes in the same order, and leave what the last
// adoption changed in `m_lastChange`.
class DecodeSessionTest : public test::TempFolderTest {
  protected:
    /// Opens the log at `path` as the window does; the problem when it cannot be read.
    std::optional<FileProblem> OpenLog(const QString& path) {
        // A load has three steps: the reading on its own thread, `FinishLogLoad` for the outcome,
        // and `AdoptLogLoad`, which makes the log the run. The test owns the load until it
        // returns.
        const std::unique_ptr<LogLoad> load = m_session.StartLogLoad(path);
        Finish(*load);
        // A problem ends it before the adoption, so the run from before stays as it was.
        if (std::optional<FileProblem> problem = m_session.FinishLogLoad(*load)) {
            return problem;
        }
        m_lastChange = m_session.AdoptLogLoad(*load);
        return std::nullopt;
    }

    /// Writes a recording of a clean pass of `frames` lines and decodes it into the paste
    /// text, as the window does with a recording it opens.
    bench::PassSynthesizer OpenRecording(const QString& name, int frames) {
        bench::PassOptions options;
        options.frameCount = frames;
        // A fixed seed, so that the tests hear the same pass at each run.
        options.seed = 7;
        options.snrDb = 10;
        bench::PassSynthesizer pass(options);
        const QString path = PathOf(name);
        // `WriteRecording` answers with an empty string when it succeeds, and otherwise with text
        // that the failure then shows.
        EXPECT_EQ(bench::WriteRecording(path.toStdString(), pass, "wav16"), "");
        const std::unique_ptr<RecordingLoad> load = m_session.StartRecordingLoad(path, {});
        Finish(*load);
        EXPECT_FALSE(load->Problem().has_value());
        // The box holds each line break as one of its own, which the text gives as CR LF.
        QString transcript = TranscriptText(load->Lines());
        transcript.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        m_paste.Replace(transcript.toStdU16String());
        // The transcript is already the paste text and is decoded before the recording is adopted:
        // the adoption adds the times and the recording's path to lines and frames that are there.
        m_session.DecodePaste();
        m_lastChange = m_session.AdoptRecording(*load);
        m_transcript = transcript;
        // Handed back so that a test can compare the times heard with the times the signal was
        // made with.
        return pass;
    }

    // Must stay above `m_paste`, whose initialiser takes this session's lines; members are built
    // in the order they are declared.
    DecodeSession m_session;
    test::PasteText m_paste{m_session.PasteLines()};
    SessionChange m_lastChange;
    QString m_transcript;  ///< the paste text of the recording opened last
};

// `frames` is what the store keeps, which is fewer than the text holds once the text exceeds the
// capacity.
struct PasteCase {
    const char* name;
    std::u16string text;
    int frames;
    // Compared with an optional, so a row with `QString()` wants a notice that is present and
    // empty, not a missing one.
    QString notice;
};

void PrintTo(const PasteCase& row, std::ostream* out) {
    *out << row.name;
}

// Takes only the parameter interface, since the fixture is already a test; `TestWithParam` would
// bring in a second test base.
class PasteRunTest : public DecodeSessionTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(PasteRunTest, DecodesThePasteAsTheBatchDecoderDoesTheSameText) {
    const PasteCase& row = GetParam();
    m_paste.Replace(row.text);
    const SessionChange change = m_session.DecodePaste();
    EXPECT_TRUE(change.framesChanged);
    EXPECT_EQ(change.statusNotice, row.notice);
    EXPECT_TRUE(m_session.RunIsPasteBox());
    EXPECT_EQ(m_session.Store().FrameCount(), row.frames);
    // The expected side: the batch decoder reads the same text into a store of its own, and the
    // session must agree with it in the frame count and in each byte of the CSV.
    FrameStore whole;
    DecodeText(whole, row.text);
    EXPECT_EQ(m_session.Store().FrameCount(), whole.FrameCount());

    const QString csv = PathOf(QStringLiteral("paste.csv"));
    const SessionChange exported = m_session.ExportRun(csv);
    // The message is built only when the check fails, that is, when there is a problem to read the
    // reason from.
    ASSERT_FALSE(exported.problem.has_value()) << exported.problem->reason.toStdString();
    // A paste has no file, and the export writes `-` in its place.
    EXPECT_EQ(Contents(csv).toStdString(), RunCsv(whole, u"-"));
}

// The last row puts in 103 lines against a capacity of 100: the run keeps the first 100, and the
// notice gives both numbers. In the row above it, the text before and after the two lines must add
// no frame.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasteRunTest,
    testing::Values(PasteCase{"Empty", u"", 0, QString()},
                    PasteCase{"ThreeLines", test::Lines(3), 3, QString()},
                    PasteCase{"TextAroundThem", u"AOS 12:00\r\n" + test::Lines(2) + u"LOS", 2,
                              QString()},
                    PasteCase{"MoreThanTheStoreKeeps", test::Lines(103), FrameCapacity,
                              QStringLiteral("First 100 of 103 frames kept")}),
    [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

TEST_F(DecodeSessionTest, TranscriptIsWrittenWithCrLfLineEnds) {
    const QString path = PathOf(QStringLiteral("transcript.txt"));
    const SessionChange change = m_session.SaveTranscript(path, QStringLiteral("a\nb\r\nc"));
    ASSERT_FALSE(change.problem.has_value());
    // All three ways a line can end come out as CR LF: the lone LF gains a CR, the CR LF is not
    // doubled, and the last line, which had no end, gets one.
    EXPECT_EQ(Contents(path), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(change.statusNotice,
              QStringLiteral("Transcript written to %1").arg(QDir::toNativeSeparators(path)));
}

TEST_F(DecodeSessionTest, LogBecomesTheRunWithItsInfoFileAndIsNeverWrittenOver) {
    // Makes a run of one frame first, so that the checks below show the log replacing it and not
    // merely filling an empty session.
    m_paste.Replace(test::Lines(1));
    m_session.DecodePaste();
    const QString log =
        WriteFile(QStringLiteral("pass.txt"), QString::fromStdU16String(test::Lines(4)).toUtf8());

    ASSERT_FALSE(OpenLog(log).has_value());
    EXPECT_TRUE(m_lastChange.framesChanged);
    EXPECT_FALSE(m_session.RunIsPasteBox());
    EXPECT_EQ(m_session.Store().FrameCount(), 4);
    EXPECT_EQ(Contents(InfoPath(log)), InfoFileContents());
    EXPECT_TRUE(m_session.RecordingPath().isEmpty());

    // The path is the open log itself. Both ways of writing, export and transcript, must refuse it
    // with the same reason.
    const SessionChange exported = m_session.ExportRun(log);
    ASSERT_TRUE(exported.problem.has_value());
    EXPECT_EQ(exported.problem->reason,
              QStringLiteral("It is the open log, which is kept as it is"));
    const SessionChange saved = m_session.SaveTranscript(log, QStringLiteral("typed"));
    ASSERT_TRUE(saved.problem.has_value());
    EXPECT_EQ(saved.problem->reason, QStringLiteral("It is the open log, which is kept as it is"));
    // Read again after both refusals: a file opened for writing and then given up would already be
    // empty.
    EXPECT_EQ(Contents(log), QString::fromStdU16String(test::Lines(4)).toUtf8());

    const QString csv = PathOf(QStringLiteral("pass.csv"));
    ASSERT_FALSE(m_session.ExportRun(csv).problem.has_value());
    FrameStore expected;
    DecodeText(expected, test::Lines(4));
    // Unlike a paste, a run from a log names the log's path in its export.
    EXPECT_EQ(Contents(csv).toStdString(), RunCsv(expected, log.toStdU16String()));
}

TEST_F(DecodeSessionTest, LogThatCannotBeReadChangesNothing) {
    // A paste of two frames is the run that the failed load must leave in place.
    m_paste.Replace(test::Lines(2));
    m_session.DecodePaste();
    const std::optional<FileProblem> problem = OpenLog(PathOf(QStringLiteral("missing.txt")));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->path, PathOf(QStringLiteral("missing.txt")));
    EXPECT_TRUE(m_session.RunIsPasteBox());
    EXPECT_EQ(m_session.Store().FrameCount(), 2);
    // Nor may the failed load leave an info file beside a log that does not exist.
    EXPECT_FALSE(QFile::exists(InfoPath(PathOf(QStringLiteral("missing.txt")))));
}

TEST_F(DecodeSessionTest, InfoFileThatCannotBeWrittenIsNotedAndTheLogStillLoads) {
    const QString log =
        WriteFile(QStringLiteral("pass.txt"), QString::fromStdU16String(test::Lines(2)).toUtf8());
    // A folder that already has the info file's name keeps the file from being written, whatever
    // rights the tests run with.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("pass.info")));
    ASSERT_FALSE(OpenLog(log).has_value());
    EXPECT_EQ(m_session.Store().FrameCount(), 2);
    ASSERT_TRUE(m_lastChange.statusNotice.has_value());
    // Only the beginning is compared; the reason after the colon is left open, as its wording may
    // differ between systems.
    EXPECT_TRUE(m_lastChange.statusNotice->startsWith(
        QStringLiteral("Info file %1 not written: ").arg(QDir::toNativeSeparators(InfoPath(log)))))
        << m_lastChange.statusNotice->toStdString();
}

// A row makes something at a path and says what the probe must find there.
struct ProbeCase {
    const char* name;
    // Puts the row's file, folder or nothing at `path`, and returns the path to probe.
    std::function<QString(const test::TempFolderTest&, const QString& path)> make;
    FileKindProbe::Kind kind;
};

void PrintTo(const ProbeCase& row, std::ostream* out) {
    *out << row.name;
}

class KindProbeTest : public DecodeSessionTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(KindProbeTest, TellsTheFileByItsContentNotItsName) {
    // Each row gets the name `pass.wav`, so a probe that went by the name would give them all one
    // answer.
    const QString path = GetParam().make(*this, PathOf(QStringLiteral("pass.wav")));
    const std::unique_ptr<FileKindProbe> probe = m_session.StartKindProbe(path);
    Finish(*probe);
    EXPECT_EQ(probe->FileKind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Files, KindProbeTest,
    testing::Values(ProbeCase{"LogNamedLikeARecording",
                              [](const test::TempFolderTest&, const QString& path) {
                                  // Closed when the lambda returns, so the text is on disk before
                                  // the probe opens the file.
                                  QFile file(path);
                                  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                                  file.write(QString::fromStdU16String(test::Lines(1)).toUtf8());
                                  return path;
                              },
                              FileKindProbe::Kind::Log},
                    ProbeCase{"Recording",
                              [](const test::TempFolderTest&, const QString& path) {
                                  bench::PassOptions options;
                                  options.frameCount = 1;
                                  bench::PassSynthesizer pass(options);
                                  // FLAC under a WAV name: the kind must come from the content
                                  // even between two recording formats.
                                  EXPECT_EQ(bench::WriteRecording(path.toStdString(), pass, "flac"),
                                            "");
                                  return path;
                              },
                              FileKindProbe::Kind::Recording},
                    ProbeCase{"Folder",
                              [](const test::TempFolderTest&, const QString& path) {
                                  // A folder can bear a recording's name as well. It gets the same
                                  // answer as a path with nothing there.
                                  EXPECT_TRUE(QDir().mkdir(path));
                                  return path;
                              },
                              FileKindProbe::Kind::NoRegularFile},
                    ProbeCase{"Missing",
                              [](const test::TempFolderTest&, const QString& path) { return path; },
                              FileKindProbe::Kind::NoRegularFile}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST_F(DecodeSessionTest, RecordingsTranscriptBecomesTheRunWithTheTimesItWasHeardAt) {
    const bench::PassSynthesizer pass = OpenRecording(QStringLiteral("pass.wav"), 3);
    const QString recording = PathOf(QStringLiteral("pass.wav"));
    EXPECT_TRUE(m_session.RunIsPasteBox());
    EXPECT_EQ(m_lastChange.statusNotice,
              QStringLiteral("3 line(s) heard in %1").arg(QDir::toNativeSeparators(recording)));
    EXPECT_EQ(m_session.RecordingPath(), recording);
    // The name `pass.wav` holds no date and time, so the seconds into the recording are known but
    // not the moment it began.
    EXPECT_FALSE(m_session.ClockStart().has_value());
    ASSERT_EQ(m_session.Store().FrameCount(), 3);
    // Records count from 1 and the generator's line starts from 0, hence the `- 1` below. The
    // start heard may lie half a second from the true one.
    for (int position = 1; position <= 3; ++position) {
        const std::optional<double> seconds = m_session.RecordSeconds(position);
        ASSERT_TRUE(seconds.has_value()) << "record " << position;
        EXPECT_NEAR(*seconds, pass.LineStarts()[static_cast<std::size_t>(position - 1)], 0.5);
        EXPECT_TRUE(m_session.RecordConfidence(position).has_value());
    }

    // The recording is kept, whether as an export or as the transcript's file.
    for (const SessionChange& refused :
         {m_session.ExportRun(recording),
          m_session.SaveTranscript(recording, QStringLiteral("x"))}) {
        // Both writes were tried before this loop's first check, and each must come back with its
        // own refusal.
        ASSERT_TRUE(refused.problem.has_value());
        EXPECT_EQ(refused.problem->reason,
                  QStringLiteral("It is the recording the transcript came from, which is kept"));
    }
    // An export names the recording in its file column.
    const QString csv = PathOf(QStringLiteral("pass.csv"));
    ASSERT_FALSE(m_session.ExportRun(csv).problem.has_value());
    // `indexOf` gives -1 when the path is nowhere in the file.
    EXPECT_NE(Contents(csv).indexOf(recording.toUtf8()), -1);
}

/// A line as the listening decoder gives it.
audio::TranscribedLine Heard(std::u16string_view text, double startSeconds, bool beacon) {
    audio::TranscribedLine heard;
    // The decoder hands over its text as UTF-8, so the UTF-16 of the paste is converted here.
    heard.text = QString::fromStdU16String(std::u16string(text)).toStdString();
    heard.startSeconds = startSeconds;
    heard.beacon = beacon;
    return heard;
}

/// The time and utc fields of an export's records.
std::vector<std::pair<QByteArray, QByteArray>> TimeAndUtc(const QByteArray& csv) {
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    const QList<QByteArray> rows = csv.split('\n');
    // Starts at 1 to pass over the header row.
    for (qsizetype row = 1; row < rows.size(); ++row) {
        // Splits at every comma without regard to quotes, so the cells up to the fourth must hold
        // none.
        const QList<QByteArray> cells = rows[row].split(',');
        // Skips the empty piece that `split` leaves after the last line end.
        if (cells.size() > 3) {
            fields.emplace_back(cells[2], cells[3]);
        }
    }
    return fields;
}

TEST_F(DecodeSessionTest, RecordingsStampGivesTheExportsUtc) {
    // Named as ground-station networks name their recordings, and not.
    for (const bool stamped : {true, false}) {
        const QString name =
            stamped ? QStringLiteral("sat_2026-03-01T12-00-00.wav") : QStringLiteral("pass.wav");
        // Both recordings open in the same session, the stamped one first. The second round
        // therefore also shows that the earlier start time does not linger when a recording
        // without a stamp follows.
        OpenRecording(name, 2);
        const QString csv = PathOf(QStringLiteral("pass.csv"));
        ASSERT_FALSE(m_session.ExportRun(csv).problem.has_value());
        const auto fields = TimeAndUtc(Contents(csv));
        ASSERT_EQ(fields.size(), 2u) << name.toStdString();
        for (const auto& [time, utc] : fields) {
            if (!stamped) {
                EXPECT_EQ(utc, "");
                continue;
            }
            const QDateTime moment =
                QDateTime::fromString(QString::fromUtf8(utc), Qt::ISODateWithMs);
            ASSERT_TRUE(moment.isValid()) << utc.toStdString();
            // The utc must be the stamp's noon plus the record's own time: a time of 3.25 belongs
            // to 12:00:03.250, 3250 ms after noon. The 5 ms allow for the rounding of either
            // field.
            EXPECT_NEAR(static_cast<double>(
                            QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).msecsTo(moment)),
                        time.toDouble() * 1000, 5.0)
                << utc.toStdString();
        }
    }
}

TEST_F(DecodeSessionTest, ListeningGivesEachLineTheUtcItBegan) {
    // Sets the moment from which heard lines count their seconds.
    m_session.StartListeningTimes(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    const std::u16string text = u"QX7KVN KELMA 7D 41 12 13 8E 90 88 84 B 5 E 3 A";
    const audio::TranscribedLine heard = Heard(text, 3.25, true);
    const std::int64_t line = m_paste.AppendLine(text);
    // Tells the session of the appended line, as the box would: 46 characters and CR LF make 48
    // units. The line end opens an empty second line, so there are 2 lines and both are touched.
    m_session.FollowPasteEdit({.length = 48, .lineCount = 2, .firstLine = 1, .lastLine = 2},
                              NoText);
    m_session.DecodePaste();
    // Comes after the text is in the paste and decoded, because `line` names a line that must
    // already be there.
    m_session.TakeHeardLine(line, heard, true);
    const QString csv = PathOf(QStringLiteral("heard.csv"));
    ASSERT_FALSE(m_session.ExportRun(csv).problem.has_value());
    const auto fields = TimeAndUtc(Contents(csv));
    ASSERT_EQ(fields.size(), 1u);
    // 3.25 s after the noon given above.
    EXPECT_EQ(fields[0].second, "2026-03-01T12:00:03.250Z");
}

TEST_F(DecodeSessionTest, SavedTranscriptOpenedAsALogGivesItsFramesTheirUtcAgain) {
    // The stamp in the name is what gives the frames a utc, and so gives the transcript its
    // comments.
    OpenRecording(QStringLiteral("sat_2026-03-01T12-00-00.wav"), 3);
    const QString heardCsv = PathOf(QStringLiteral("heard.csv"));
    ASSERT_FALSE(m_session.ExportRun(heardCsv).problem.has_value());
    // Kept as the expected side: the times must survive the way through the saved file unchanged
    // to the millisecond.
    const auto heard = TimeAndUtc(Contents(heardCsv));
    ASSERT_EQ(heard.size(), 3u);

    const QString saved = PathOf(QStringLiteral("saved.log"));
    ASSERT_FALSE(m_session.SaveTranscript(saved, m_transcript).problem.has_value());
    const QList<QByteArray> lines = Contents(saved).split('\n');
    ASSERT_GT(lines.size(), 1);
    // The split at LF leaves the CR on each line, hence the `\r` in the expected text.
    EXPECT_EQ(lines[0], "# utc " + heard[0].second + "\r") << "the first line's time before it";

    ASSERT_FALSE(OpenLog(saved).has_value());
    ASSERT_EQ(m_session.Store().FrameCount(), 3) << "the comments are no frames";
    const QString loadedCsv = PathOf(QStringLiteral("loaded.csv"));
    ASSERT_FALSE(m_session.ExportRun(loadedCsv).problem.has_value());
    const auto loaded = TimeAndUtc(Contents(loadedCsv));
    ASSERT_EQ(loaded.size(), 3u);
    // The two exports agree only in the utc. The seconds into the pass are in the recording's
    // export but not in the log's.
    for (std::size_t record = 0; record < 3; ++record) {
        EXPECT_EQ(loaded[record].first, "") << "a log has no seconds into a pass";
        EXPECT_EQ(loaded[record].second, heard[record].second) << record;
        EXPECT_EQ(m_session.RecordUtc(static_cast<int>(record) + 1).has_value(), true);
    }

    // Typed text in its place has no such times, nor the same log read without comments.
    m_paste.Replace(test::Lines(2));
    m_session.DecodePaste();
    EXPECT_EQ(m_session.RecordUtc(1), std::nullopt);
}

TEST_F(DecodeSessionTest, TextPutInTheTranscriptsPlaceIsAPasteOfItsOwn) {
    OpenRecording(QStringLiteral("pass.wav"), 2);
    // As CLS empties the box, and the user pastes into it.
    m_paste.Replace({});
    // The box is now empty, and with its text go the line times and the link to the recording. The
    // text put in next must not inherit them.
    m_session.FollowPasteEdit({.removed = 100, .length = 0}, NoText);
    m_paste.Replace(test::Lines(2));
    m_session.DecodePaste();
    EXPECT_FALSE(m_session.RecordSeconds(1).has_value());
    const QString csv = PathOf(QStringLiteral("paste.csv"));
    ASSERT_FALSE(m_session.ExportRun(csv).problem.has_value());
    FrameStore expected;
    DecodeText(expected, test::Lines(2));
    // The `-` shows that the export no longer names the recording, although it was the last file
    // opened.
    EXPECT_EQ(Contents(csv).toStdString(), RunCsv(expected, u"-"));
}

// The same characters count as a frame or not according to where they came from: typed text does,
// text heard as no beacon does not, and an edit makes it the user's.
TEST_F(DecodeSessionTest, LineHeardAsFreeTextIsNoFrameUntilTheUserEditsIt) {
    m_session.StartListeningTimes(QDateTime::currentDateTime());
    // Free text that leaves 21 characters once normalised: typed, it would be a frame.
    const std::u16string freeText = u"QXTI TAH N KELN A 0: B0 4TE J";
    const audio::TranscribedLine heard = Heard(freeText, 4, false);
    const std::int64_t line = m_paste.AppendLine(freeText);
    // 29 characters and CR LF make the 31 units.
    m_session.FollowPasteEdit({.length = 31, .lineCount = 2, .firstLine = 1, .lastLine = 2},
                              NoText);
    // Decoded before the session knows that the line was heard, the text counts as typed. This
    // shows that it is the next step, and not the text, that keeps the frame out.
    m_session.DecodePaste();
    ASSERT_EQ(m_session.Store().FrameCount(), 1) << "typed, it is a frame";

    // The line was heard with `beacon` false, so the session takes its frame out again without
    // another `DecodePaste`.
    m_session.TakeHeardLine(line, heard, true);
    EXPECT_EQ(m_session.Store().FrameCount(), 0);
    EXPECT_TRUE(m_session.IsLineHeardAsText(line));

    // A blank typed at its end.
    m_paste.Replace(freeText + u" \r\n");
    // The blank goes in at unit 29, after the last character and before the CR LF, and the length
    // grows from 31 to 32. The function gives the session the line's text as it now is, which
    // differs from what was heard, so the mark as heard text goes.
    m_session.FollowPasteEdit(
        {.position = 29, .length = 32, .lineCount = 2, .firstLine = 1, .lastLine = 1},
        [&](std::int64_t) { return freeText + u" "; });
    m_session.DecodePaste();
    EXPECT_EQ(m_session.Store().FrameCount(), 1) << "edited, it is the user's own";
    EXPECT_FALSE(m_session.IsLineHeardAsText(line));
}

struct PasteEditCase {
    const char* name;
    // Each line has 10 units including its end, so the lines start at 0, 10 and 20. Taking 10
    // units from 10 removes the whole second line and its 20 s, while taking the one unit at 19
    // joins the third line to the second, which keeps 20 s, and the 30 s are lost.
    PasteEdit edit;  ///< an edit of a box of three lines, 30 units, timed 10, 20 and 30 s
    // One entry for each line left, in order, and empty for a line without a time.
    std::vector<std::optional<double>> seconds;  ///< of its lines after the edit
};

void PrintTo(const PasteEditCase& row, std::ostream* out) {
    *out << row.name;
}

class PasteEditTest : public testing::TestWithParam<PasteEditCase> {};

TEST_P(PasteEditTest, LineTimesFollowTheirLines) {
    DecodeSession session;
    // Fills the empty box in one edit, so that the session knows of three lines before they are
    // given times.
    session.FollowPasteEdit({.length = 30, .lineCount = 3, .lastLine = 3}, NoText);
    for (std::int64_t line = 1; line <= 3; ++line) {
        session.SetLineTime(line, 10.0 * static_cast<double>(line), std::nullopt);
    }
    const PasteEditCase& row = GetParam();
    session.FollowPasteEdit(row.edit, NoText);
    std::vector<std::optional<double>> seconds;
    // Goes by the line count after the edit, so a time left on a line that should be gone would
    // push the list out of step with the row.
    for (std::int64_t line = 1; line <= row.edit.lineCount; ++line) {
        seconds.push_back(session.LineTimes().Seconds(line));
    }
    EXPECT_EQ(seconds, row.seconds);
    EXPECT_EQ(session.PasteLineCount(), row.edit.lineCount);
}

// The time of a line that has none. The row `Emptied` expects one of these, as a box without text
// still has one line.
constexpr std::optional<double> None = std::nullopt;

// One row a line, so that the table reads as one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edits, PasteEditTest,
    testing::Values(
        PasteEditCase{"TypedWithinALine", {.position = 12, .length = 31, .lineCount = 3,
            .firstLine = 2, .lastLine = 2}, {10.0, 20.0, 30.0}},
        PasteEditCase{"EnterAtTheStartOfALineMovesItDown", {.position = 10, .length = 31,
            .lineCount = 4, .firstLine = 2, .lastLine = 3, .splitKeepsTextBelow = true},
            {10.0, None, 20.0, 30.0}},
        PasteEditCase{"EnterAtTheEndOfALineOpensOneBelowIt", {.position = 19, .length = 31,
            .lineCount = 4, .firstLine = 2, .lastLine = 3}, {10.0, 20.0, None, 30.0}},
        PasteEditCase{"WholeLineTakenAwayFromItsStart", {.position = 10, .removed = 10,
            .length = 20, .lineCount = 2, .firstLine = 2, .lastLine = 2,
            .removesFromLineStart = true}, {10.0, 30.0}},
        PasteEditCase{"LineEndTakenAwayJoinsTheNextLine", {.position = 19, .removed = 1,
            .length = 29, .lineCount = 2, .firstLine = 2, .lastLine = 2}, {10.0, 20.0}},
        PasteEditCase{"ReplacedWhole", {.removed = 30, .length = 40, .lineCount = 3,
            .firstLine = 1, .lastLine = 3}, {None, None, None}},
        PasteEditCase{"Emptied", {.removed = 30, .length = 0}, {None}}),
    [](const testing::TestParamInfo<PasteEditCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace kelma
