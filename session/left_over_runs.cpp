// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "left_over_runs.h"

namespace kelma {

LeftOverRuns::LeftOverRuns(HeardRuns& runs) : m_heardRuns(runs) {
    for (const QString& journal : LeftOverJournals(runs.Folder())) {
        JournalContents run = ReadJournal(journal);
        if (run.lines.empty()) {
            if (const auto empty = ListeningJournal::Adopt(journal)) {
                empty->Remove();
            }
            continue;
        }
        // Only runs with lines reach these pushes, which stay paired: PutBack finds a run's
        // journal by its index.
        m_lineCount += run.lines.size();
        m_journals << journal;
        m_runs.push_back(std::move(run));
    }
}

// Adopt adds nothing for a journal another window has, so Release leaves that one alone; it does
// remove every other run m_heardRuns holds.
void LeftOverRuns::LetGo() {
    for (const QString& journal : m_journals) {
        m_heardRuns.Adopt(journal);
    }
    m_heardRuns.Release();
}

SessionChange LeftOverRuns::PutBack(DecodeSession& session, const LinePutter& putLine) {
    // Needs at least one run. The first run's start stays the zero point even if that run is
    // skipped below.
    const QDateTime& start = Start();
    session.StartListeningTimes(start.toLocalTime());
    for (std::size_t index = 0; index < m_runs.size(); ++index) {
        if (!m_heardRuns.Adopt(m_journals[static_cast<qsizetype>(index)])) {
            continue;  // another window took it meanwhile
        }
        for (const JournalLine& kept : m_runs[index].lines) {
            audio::TranscribedLine line;
            line.text = kept.text.toStdString();
            // Later runs count from the same start: with 10:00:00, a line heard at 10:02:03.500
            // gets 123.5.
            line.startSeconds = static_cast<double>(start.msecsTo(kept.heardUtc)) / 1000.0;
            line.endSeconds = line.startSeconds;
            line.beacon = kept.beacon;
            session.SetLineTime(putLine(line), line.startSeconds, kept.confidence);
        }
    }
    // Once, after all times are set, so records find their lines' times.
    return session.PlaceRecordsInTime();
}

}  // namespace kelma
