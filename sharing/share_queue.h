// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "fileoutput/file_problem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace kelma {

/// The frames still to be sent, kept in one file of a folder so that a crash or a restart
/// loses none: every change replaces the file whole once it is on the disk. The window and
/// kelma4-decode --submit may hold the same queue at once: each change takes the folder's
/// lock and starts from what the file holds then, so neither writes over the other's frames.
class ShareQueue {
  public:
    struct Entry {
        std::uint64_t id = 0;
        QByteArray body;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    /// Takes up what an earlier queue on the same folder left.
    explicit ShareQueue(const QString& folder);

    /// A body already waiting is not queued again. On a problem the queue stays as it was on
    /// the disk and in memory.
    std::optional<FileProblem> Enqueue(const QByteArray& body);
    /// All of them in one write of the file: a recording's frames cost one sync, not one each.
    std::optional<FileProblem> Enqueue(const QList<QByteArray>& bodies);
    std::optional<FileProblem> Remove(std::uint64_t id);

    /// The oldest frame, sent first.
    std::optional<Entry> Head() const;
    int Waiting() const;
    /// Whether the same body waits already: a frame queued twice would be sent twice.
    bool Holds(const QByteArray& body) const;

  private:
    /// Changes the queue as `change` does to the entries the file holds now, under the lock.
    std::optional<FileProblem> Change(const std::function<void(std::deque<Entry>&)>& change);
    /// Takes up what the file holds; false when it could not be read.
    bool Load();
    std::optional<FileProblem> Write(const std::deque<Entry>& entries) const;

    QString m_path;
    std::deque<Entry> m_entries;
    std::uint64_t m_nextId = 1;
};

}  // namespace kelma
