// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/listening_journal.h"

#include "session/heard_runs.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace kelma {
namespace {

// Checks the journal that keeps heard lines on disk while a run listens. Append writes a comment
// with the time and then the text, and ReadJournal turns both back into lines. A live
// ListeningJournal holds its file; once the object or its process is gone, LeftOverJournals lists
// the path and Adopt can take it over. HeardRuns stands above this, keeping the journals of ended
// and running runs until Release removes them.
const QDateTime RunStart =
    QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// The extra 250 ms makes the milliseconds visible in the file: second 3 becomes 12:00:03.250. The
// default confidence, 0.875, is exact both as a double and as text, so it can be compared after
// reading back. The beacon flag keeps its default, which the tests below expect to be true.
JournalLine Heard(int second, const QString& text, std::optional<double> confidence = 0.875) {
    return {RunStart.addMSecs(second * 1000 + 250), confidence, text};
}

class ListeningJournalTest : public test::TempFolderTest {
  protected:
    QString Folder() const { return PathOf(QStringLiteral("listening")); }
};

TEST_F(ListeningJournalTest, EachLineIsOnDiskWithItsUtcTimeInACommentBeforeIt) {
    ListeningJournal journal(Folder(), RunStart);
    EXPECT_FALSE(QFile::exists(journal.Path())) << "nothing before the first line";
    // Colons of the time become hyphens in the file name, while the heading inside the file keeps
    // them.
    EXPECT_EQ(QFileInfo(journal.Path()).fileName(),
              QStringLiteral("listening-2026-03-01T12-00-00.000Z.log"));
    ASSERT_EQ(journal.Append(Heard(3, QStringLiteral("VVV"), std::nullopt)), std::nullopt);
    EXPECT_EQ(Contents(journal.Path()), QByteArray("# listening began 2026-03-01T12:00:00.000Z\n"
                                                   "# heard 2026-03-01T12:00:03.250Z\n"
                                                   "VVV\n"));
    // A line break in a heard line would make two lines of the log.
    ASSERT_EQ(journal.Append(Heard(40, QStringLiteral("QX7KVN\nKELMA"))), std::nullopt);
    // The break inside the text has become a space, so the entry still takes two lines: one
    // comment and one text.
    EXPECT_TRUE(Contents(journal.Path())
                    .endsWith("# heard 2026-03-01T12:00:40.250Z, confidence 0.875\n"
                              "QX7KVN KELMA\n"));

    const JournalContents read = ReadJournal(journal.Path());
    EXPECT_EQ(read.start, RunStart);
    ASSERT_EQ(read.lines.size(), 2U);
    EXPECT_EQ(read.lines[0].heardUtc, Heard(3, {}).heardUtc);
    // A line without a confidence comes back without one, not as zero; its comment simply ends
    // after the time.
    EXPECT_EQ(read.lines[0].confidence, std::nullopt);
    EXPECT_EQ(read.lines[1].text, QStringLiteral("QX7KVN KELMA"));
    EXPECT_EQ(read.lines[1].confidence, 0.875);
}

TEST_F(ListeningJournalTest, ALineHeardAsFreeTextSaysSoAtTheEndOfItsComment) {
    ListeningJournal journal(Folder(), RunStart);
    JournalLine freeText = Heard(3, QStringLiteral("QXTI TAH N KELN A 0: B0 4TE J"));
    freeText.beacon = false;
    ASSERT_EQ(journal.Append(freeText), std::nullopt);
    ASSERT_EQ(journal.Append(Heard(33, QStringLiteral("QX7KVN KELMA"))), std::nullopt);
    EXPECT_TRUE(Contents(journal.Path())
                    .endsWith("# heard 2026-03-01T12:00:03.250Z, confidence 0.875, not read as a "
                              "beacon line\n"
                              "QXTI TAH N KELN A 0: B0 4TE J\n"
                              "# heard 2026-03-01T12:00:33.250Z, confidence 0.875\n"
                              "QX7KVN KELMA\n"));

    const JournalContents read = ReadJournal(journal.Path());
    ASSERT_EQ(read.lines.size(), 2U);
    // The flag is read from the end of the comment, and the confidence and time before it must
    // still be understood.
    EXPECT_FALSE(read.lines[0].beacon);
    EXPECT_EQ(read.lines[0].confidence, 0.875);
    EXPECT_EQ(read.lines[0].heardUtc, freeText.heardUtc);
    EXPECT_TRUE(read.lines[1].beacon);
}

TEST_F(ListeningJournalTest, ALineCutOffByACrashIsNotReadBack) {
    // No journal is built in this test, so it makes the folder itself.
    QDir().mkpath(Folder());
    const QString path = QDir(Folder()).filePath(QStringLiteral("listening-x.log"));
    // The second entry has a whole comment but its text stops before the line end. Text cut short
    // could pass for a shorter line, so the entry is dropped along with its time, and one line is
    // left.
    WriteFile(QStringLiteral("listening/listening-x.log"),
              "# listening began 2026-03-01T12:00:00.000Z\n"
              "# heard 2026-03-01T12:00:03.250Z\nVVV\n"
              "# heard 2026-03-01T12:00:33.250Z\nQX7KVN KEL");
    const JournalContents read = ReadJournal(path);
    ASSERT_EQ(read.lines.size(), 1U);
    EXPECT_EQ(read.lines[0].text, QStringLiteral("VVV"));
}

TEST_F(ListeningJournalTest, OnlyJournalsThatNoLiveRunHasAreLeftOver) {
    // Held by pointer so that the test can choose the moment when the journal is given up.
    auto live = std::make_unique<ListeningJournal>(Folder(), RunStart);
    ASSERT_EQ(live->Append(Heard(1, QStringLiteral("VVV"))), std::nullopt);
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList()) << "its window still has it";
    const QString path = live->Path();
    // Ending the object gives up the hold on the file but does not delete it, since its lines are
    // unsaved.
    live.reset();
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList({path})) << "kept when its window went";

    std::unique_ptr<ListeningJournal> adopted = ListeningJournal::Adopt(path);
    ASSERT_NE(adopted, nullptr);
    EXPECT_TRUE(adopted->HoldsUnsavedLines());
    EXPECT_EQ(adopted->Start(), RunStart);
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList()) << "the adopting window has it now";
    // The first adopter is still alive here, so a second one gets null even within the same
    // process. Callers have to check for that.
    EXPECT_EQ(ListeningJournal::Adopt(path), nullptr) << "one window at a time";
}

TEST_F(ListeningJournalTest, ARunKilledMidPassLeavesEveryLineItKept) {
    QProcess writer;
    // A separate process is needed, because SIGKILL lets no destructor or exit handler run.
    // Whatever is read afterwards was already handed to the system by Append.
    writer.start(QStringLiteral(KELMA_JOURNAL_WRITER), {Folder(), QStringLiteral("3")});
    ASSERT_TRUE(writer.waitForStarted());
    // The writer prints its line only after all three appends and then flushes it, so waiting for
    // output also waits for the journal to be complete.
    ASSERT_TRUE(writer.waitForReadyRead(30'000)) << writer.readAllStandardError().toStdString();
    const QString said = QString::fromLocal8Bit(writer.readLine()).trimmed();
    ASSERT_TRUE(said.startsWith(QStringLiteral("ready "))) << said.toStdString();
    // Skips "ready ", which is six characters long.
    const QString path = said.mid(6);
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList()) << "its process still runs";

    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    // The hold on the journal ends with the process, so the test waits for its end before asking
    // for left-over journals.
    ASSERT_TRUE(writer.waitForFinished(30'000));
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList({path}));
    const JournalContents read = ReadJournal(path);
    ASSERT_EQ(read.lines.size(), 3U);
    // The third line is 30 * 3 = 90 s after the start, with confidence 0.5 + 3 / 100 = 0.53.
    EXPECT_EQ(read.lines[2].heardUtc, RunStart.addSecs(90));
    EXPECT_EQ(read.lines[2].confidence, 0.53);
}

TEST_F(ListeningJournalTest, SavedOrDiscardedRunsLoseTheirJournalsAndARunningOneBeginsAgain) {
    HeardRuns runs(Folder());
    EXPECT_FALSE(runs.HoldUnsavedLines());
    HeardRuns::Run stopped = runs.Begin(RunStart);
    ASSERT_EQ(stopped->Append(Heard(1, QStringLiteral("VVV"))), std::nullopt);
    // The path has to be taken now, as the handle is empty after the reset below.
    const QString stoppedPath = stopped->Path();
    stopped.reset();  // the run ended; its lines are still unsaved
    // Ten minutes later, so this run's file name differs from the first one's. Heard still counts
    // from RunStart, which puts second 601 just after this run's start.
    HeardRuns::Run running = runs.Begin(RunStart.addSecs(600));
    ASSERT_EQ(running->Append(Heard(601, QStringLiteral("QX7KVN"))), std::nullopt);
    EXPECT_TRUE(runs.HoldUnsavedLines());

    // Covers both the ended run and the running one, whose handle stays usable although its file
    // is deleted.
    runs.Release();
    EXPECT_FALSE(runs.HoldUnsavedLines());
    EXPECT_FALSE(QFile::exists(stoppedPath));
    EXPECT_FALSE(QFile::exists(running->Path()));

    // This append has to make the file again, and it heads it with the run's start, 12:10:00, not
    // with the time of this line.
    ASSERT_EQ(running->Append(Heard(700, QStringLiteral("KELMA"))), std::nullopt);
    EXPECT_TRUE(runs.HoldUnsavedLines());
    const JournalContents read = ReadJournal(running->Path());
    EXPECT_EQ(read.start, RunStart.addSecs(600)) << "the run's start heads it again";
    ASSERT_EQ(read.lines.size(), 1U) << "the saved lines are not kept twice";
    EXPECT_EQ(read.lines[0].text, QStringLiteral("KELMA"));
}

TEST_F(ListeningJournalTest, AJournalThatCannotBeWrittenSaysWhy) {
    // A file where the folder should be.
    WriteFile(QStringLiteral("listening"), "not a folder");
    ListeningJournal journal(Folder(), RunStart);
    // Building the journal on an unusable folder goes through; the failure comes out of the first
    // Append, as text for the user.
    const std::optional<QString> problem = journal.Append(Heard(1, QStringLiteral("VVV")));
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->isEmpty());
    EXPECT_TRUE(journal.HoldsUnsavedLines()) << "the line is in the box, and still unsaved";
}

}  // namespace
}  // namespace kelma
