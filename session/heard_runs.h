// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "listening_journal.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelma {

/// The listening runs whose heard lines a window holds, each with its journal: whether any
/// of those lines is still unsaved, and the journals' end once the lines are saved or let go.
class HeardRuns {
  public:
    using Run = std::shared_ptr<ListeningJournal>;

    explicit HeardRuns(QString folder) : m_folder(std::move(folder)) {}

    void SetFolder(QString folder) { m_folder = std::move(folder); }
    const QString& Folder() const { return m_folder; }

    /// A run begins at `utcStart`; its lines go to the journal returned, also after a later
    /// run began (a stopped run still reads out what it held).
    Run Begin(const QDateTime& utcStart);
    /// A run left over by a window that ended without saving it, taken over as this
    /// window's; none when another window has it.
    Run Adopt(const QString& path);

    /// Some heard line is neither saved nor let go.
    bool HoldUnsavedLines() const;

    /// The heard lines were saved with the box, or the user let them go: their journals go.
    void Release();

  private:
    QString m_folder;
    std::vector<Run> m_runs;
};

}  // namespace kelma
