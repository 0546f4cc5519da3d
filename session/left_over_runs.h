// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/transcribed_line.h"
#include "decode_session.h"
#include "heard_runs.h"
#include "listening_journal.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace kelma {

/// The listening runs whose lines a window left unsaved when it ended (a crash, a kill, a
/// desktop session that ended), as their journals in the folder of `HeardRuns` hold them.
class LeftOverRuns {
  public:
    /// Puts a line back after the paste box's text; returns its line number in the box.
    using LinePutter = std::function<std::int64_t(const audio::TranscribedLine& line)>;

    /// Reads the journals left in the folder of `runs`; those cut off in their first line,
    /// with nothing to put back, go.
    explicit LeftOverRuns(HeardRuns& runs);

    bool IsEmpty() const { return m_runs.empty(); }
    std::size_t LineCount() const { return m_lineCount; }
    /// When the first of them began, in UTC.
    const QDateTime& Start() const { return m_runs.front().start; }

    /// The user let them go: their journals go, unless another window took them meanwhile.
    void LetGo();
    /// Takes them over as the window's, each line given to `putLine`, and makes them the
    /// session's lines, timed from the first run's start as while listening, so that exports
    /// and the chart place them as they were heard. Returns what changed for the window.
    SessionChange PutBack(DecodeSession& session, const LinePutter& putLine);

  private:
    HeardRuns& m_heardRuns;
    QStringList m_journals;
    std::vector<JournalContents> m_runs;  ///< the journals' contents, in the same order
    std::size_t m_lineCount = 0;
};

}  // namespace kelma
