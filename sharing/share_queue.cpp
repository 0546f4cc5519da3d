// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_queue.h"

#include "fileoutput/whole_file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <chrono>

namespace kelma {
namespace {

/// Another program holds the lock only while it rewrites the file.
constexpr std::chrono::seconds LockWait{5};

// One frame a line, "<id> <body>": a form-encoded body holds neither a space nor a newline.
std::optional<ShareQueue::Entry> ParseEntry(const QByteArray& line) {
    const auto space = line.indexOf(' ');
    if (space <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const auto id = line.left(space).toULongLong(&ok);
    if (!ok || id == 0) {
        return std::nullopt;
    }
    return ShareQueue::Entry{id, line.mid(space + 1)};
}

}  // namespace

ShareQueue::ShareQueue(const QString& folder)
    : m_path(QDir(folder).filePath(QStringLiteral("share-queue.txt"))) {
    Load();
}

bool ShareQueue::Load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No file yet is an empty queue; one that cannot be read keeps what is known of it.
        if (!file.exists()) {
            m_entries.clear();
        }
        return !file.exists();
    }
    m_entries.clear();
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line that cannot be read would never be sent: skipped rather than kept forever.
        if (const auto entry = ParseEntry(line)) {
            m_entries.push_back(*entry);
            m_nextId = std::max(m_nextId, entry->id + 1);
        }
    }
    return true;
}

std::optional<FileProblem> ShareQueue::Change(
    const std::function<void(std::deque<Entry>&)>& change) {
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWait)) {
        return FileProblem{m_path, QCoreApplication::translate(
                                       "kelma::ShareQueue",
                                       "Another program holds the queue; it is tried again later")};
    }
    if (!Load()) {
        return FileProblem{m_path, QFile(m_path).errorString()};
    }
    std::deque<Entry> entries = m_entries;
    change(entries);
    if (entries == m_entries) {
        return std::nullopt;
    }
    if (auto problem = Write(entries)) {
        return problem;
    }
    for (const Entry& entry : entries) {
        m_nextId = std::max(m_nextId, entry.id + 1);
    }
    m_entries = std::move(entries);
    return std::nullopt;
}

std::optional<FileProblem> ShareQueue::Enqueue(const QByteArray& body) {
    return Enqueue(QList<QByteArray>{body});
}

std::optional<FileProblem> ShareQueue::Enqueue(const QList<QByteArray>& bodies) {
    return Change([&](std::deque<Entry>& entries) {
        std::uint64_t nextId = m_nextId;
        for (const QByteArray& body : bodies) {
            // The same frame twice would reach the network twice.
            if (std::ranges::none_of(entries,
                                     [&](const Entry& entry) { return entry.body == body; })) {
                entries.push_back({nextId++, body});
            }
        }
    });
}

std::optional<FileProblem> ShareQueue::Remove(std::uint64_t id) {
    return Change([id](std::deque<Entry>& entries) {
        std::erase_if(entries, [id](const Entry& entry) { return entry.id == id; });
    });
}

std::optional<ShareQueue::Entry> ShareQueue::Head() const {
    if (m_entries.empty()) {
        return std::nullopt;
    }
    return m_entries.front();
}

int ShareQueue::Waiting() const {
    return static_cast<int>(m_entries.size());
}

bool ShareQueue::Holds(const QByteArray& body) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&body](const Entry& entry) { return entry.body == body; });
}

std::optional<FileProblem> ShareQueue::Write(const std::deque<Entry>& entries) const {
    QByteArray bytes;
    for (const Entry& entry : entries) {
        bytes += QByteArray::number(static_cast<qulonglong>(entry.id)) + ' ' + entry.body + '\n';
    }
    return WriteWholeFile(m_path, bytes, LinkHandling::Refuse);
}

}  // namespace kelma
