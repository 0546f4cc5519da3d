// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/left_over_runs.h"

#include "paste_text.h"
#include "support/payload_lines.h"
#include "support/temp_folder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kelma {
namespace {

// Checks what becomes of a listening run whose lines were not saved before its window went.
// LeaveRun writes such a run's journal into the test's folder, and LeftOverRuns, built on m_runs,
// finds it there. From then on the run either goes back into a decode session through PutBack,
// which leaves its journal with m_runs, or is dropped with its journal through LetGo. A run must
// be left before LeftOverRuns is built.
const QDateTime RunStart =
    QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

class LeftOverRunsTest : public test::TempFolderTest {
  protected:
    QString Folder() const { return PathOf(QStringLiteral("listening")); }

    /// A run whose window ended before its lines were saved: a beacon line 3.25 s in, then
    /// free text that, typed, would be a frame.
    void LeaveRun() const {
        // A local object, so the journal is given up when this method returns; while it lived, its
        // run would not count as left over.
        ListeningJournal journal(Folder(), RunStart);
        ASSERT_EQ(journal.Append({RunStart.addMSecs(3250), 0.875,
                                  QString::fromStdU16String(test::PayloadWithHours(0)), true}),
                  std::nullopt);
        ASSERT_EQ(journal.Append({RunStart.addMSecs(9000), std::nullopt,
                                  QStringLiteral("QXTI TAH N KELN A 0: B0 4TE J"), false}),
                  std::nullopt);
    }

    DecodeSession m_session;
    // Must stay below m_session, since members are built in the order of declaration and this one
    // calls PasteLines() on the session.
    test::PasteText m_paste{m_session.PasteLines()};
    HeardRuns m_runs{Folder()};
};

TEST_F(LeftOverRunsTest, RunPutBackIsTimedFromItsStartAndKeepsItsFreeTextNoFrame) {
    LeaveRun();
    LeftOverRuns runs(m_runs);
    ASSERT_FALSE(runs.IsEmpty());
    EXPECT_EQ(runs.LineCount(), 2U);
    EXPECT_EQ(runs.Start(), RunStart);

    const SessionChange change =
        runs.PutBack(m_session, [this](const audio::TranscribedLine& line) {
            return test::PutHeardLine(m_session, m_paste, line, false);
        });
    EXPECT_TRUE(change.framesChanged);
    ASSERT_EQ(m_session.Store().FrameCount(), 1);
    // 3250 ms after the run's start gives 3.25 s, which a double holds exactly, as it does 0.875,
    // so plain equality will do.
    EXPECT_EQ(m_session.RecordSeconds(1), 3.25);
    EXPECT_EQ(m_session.RecordConfidence(1), 0.875);
    EXPECT_EQ(m_session.ClockStart(), RunStart.toLocalTime());
    EXPECT_TRUE(m_session.IsLineHeardAsText(2));
    EXPECT_TRUE(m_runs.HoldUnsavedLines()) << "the window has them now, still unsaved";
    EXPECT_EQ(LeftOverJournals(Folder()), QStringList());
}

TEST_F(LeftOverRunsTest, RunLetGoLosesItsJournal) {
    LeaveRun();
    LeftOverRuns runs(m_runs);
    ASSERT_FALSE(runs.IsEmpty());
    runs.LetGo();
    EXPECT_FALSE(m_runs.HoldUnsavedLines());
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.log")}), QStringList());
}

TEST_F(LeftOverRunsTest, RunCutOffInItsFirstLineIsNoneAndGoes) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QString cutOff =
        QDir(Folder()).filePath(QStringLiteral("listening-2026-03-01T12-00-00.000Z.log"));
    QFile file(cutOff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last bytes, "QZ2", have no line end, so the file holds a heard time but no whole line.
    file.write("# listening began 2026-03-01T12:00:00.000Z\n# heard 2026-03-01T12:00:03.250Z\nQZ2");
    file.close();
    // Building the object is enough to remove the empty run's file; nothing else is called before
    // the check.
    const LeftOverRuns runs(m_runs);
    EXPECT_TRUE(runs.IsEmpty());
    EXPECT_FALSE(QFile::exists(cutOff));
}

}  // namespace
}  // namespace kelma
