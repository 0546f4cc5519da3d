// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kelma {

/// One line of a listening run as its journal keeps it.
struct JournalLine {
    QDateTime heardUtc;  ///< when the line began, by the clock of the listening
    std::optional<double> confidence;
    QString text;
    bool beacon = true;  ///< read as a beacon line, not as free text
};

/// A listening run's heard lines on disk as they arrive, so that a crash, a kill or a power
/// cut loses none: a pass cannot be heard twice. One file per run, named by the run's UTC
/// start, in a folder of its own. Each line is written with a comment line before it that
/// gives its UTC time (`# heard 2026-03-01T12:00:03.250Z, confidence 0.930`, followed by
/// `, not read as a beacon line` for free text), so the file is also a log the program opens
/// as it is. While a window has the run, a lock file beside the journal tells other windows
/// that it is not left over.
class ListeningJournal {
  public:
    /// A run that began at `utcStart`, its journal in `folder`. Nothing is written before its
    /// first line.
    ListeningJournal(QString folder, const QDateTime& utcStart);
    /// The journal of a run that a window left behind, taken over with what it holds; none
    /// when another window has it now.
    static std::unique_ptr<ListeningJournal> Adopt(const QString& path);
    /// Keeps the file: only `Remove` deletes it.
    ~ListeningJournal();

    ListeningJournal(const ListeningJournal&) = delete;
    ListeningJournal& operator=(const ListeningJournal&) = delete;

    /// Appends `line`, flushed and synced to the disk before it returns; the system's reason
    /// when it could not be written. Either way the line counts as unsaved: it is in the box.
    std::optional<QString> Append(const JournalLine& line);

    /// The run's lines were saved elsewhere or are not wanted: the file goes. Lines appended
    /// later begin it again.
    void Remove();

    /// Some line of the run is neither saved nor let go, whether or not the disk took it.
    bool HoldsUnsavedLines() const { return m_unsaved > 0; }
    const QString& Path() const { return m_path; }
    const QDateTime& Start() const { return m_start; }

  private:
    ListeningJournal(QString path, const QDateTime& utcStart, int lines);

    QString m_path;
    QDateTime m_start;
    QLockFile m_lock;
    int m_written = 0;  ///< the lines on disk since the file began
    int m_unsaved = 0;
};

/// Where the window keeps the journals of its listening runs: under the user's data folder.
QString DefaultJournalFolder();

/// The journals in `folder` that no running window has, oldest first: those of runs that
/// ended without their lines being saved or discarded (a crash, a kill, a desktop session
/// that ended).
QStringList LeftOverJournals(const QString& folder);

/// The run's start and its lines, as a journal holds them; lines it cannot read are skipped.
struct JournalContents {
    QDateTime start;
    std::vector<JournalLine> lines;
};
JournalContents ReadJournal(const QString& path);

}  // namespace kelma
