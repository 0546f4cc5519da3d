// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "output_chunk.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kelma::cli {

/// The chunks of one task, from its worker to the writer, in order; bounded, so that a
/// worker ahead of the writer waits instead of filling memory.
class TaskQueue final : public ChunkSink {
  public:
    explicit TaskQueue(const std::atomic<bool>& stop) : m_stop(stop) {}

    std::unique_ptr<OutputChunk> Take() override {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) {
            return std::make_unique<OutputChunk>();
        }
        auto chunk = std::move(m_spare.back());
        m_spare.pop_back();
        return chunk;
    }

    bool Give(std::unique_ptr<OutputChunk> chunk) override {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready.size() < ReadyChunks || m_stop; });
        if (m_stop) {
            return false;
        }
        // A waiting writer is woken for every other full chunk, since each wake-up costs the
        // worker a system call; a chunk handed on before it is full (records wanted as they
        // come) is wanted at once, and the last one comes with `Finish`.
        const bool wake = !m_ready.empty() || chunk->used < OutputChunk::FillTo;
        m_ready.push_back(std::move(chunk));
        if (wake) {
            m_changed.notify_all();
        }
        return true;
    }

    /// The worker is done with the task.
    void Finish() {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    bool Awaited() override {
        std::lock_guard lock(m_mutex);
        return m_awaited;
    }

    /// The next chunk for the writer, or none once the task is finished and drained, or the
    /// run stopped with none ready (its worker may wait on standard input for good).
    std::unique_ptr<OutputChunk> Next() {
        std::unique_lock lock(m_mutex);
        m_awaited = true;
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished || m_stop; });
        m_awaited = false;
        if (m_ready.empty()) {
            return nullptr;
        }
        auto chunk = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return chunk;
    }

    void Recycle(std::unique_ptr<OutputChunk> chunk) {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(chunk));
    }

    /// Wakes a worker waiting for room, or the writer waiting for a chunk, after the run
    /// stopped.
    void Wake() {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

  private:
    /// Chunks a worker may have ready ahead of the writer: with the one it fills and the one
    /// being written, a worker holds about 5 MB of records and a block of log.
    static constexpr std::size_t ReadyChunks = 3;

    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<OutputChunk>> m_ready;
    std::vector<std::unique_ptr<OutputChunk>> m_spare;
    bool m_finished = false;
    bool m_awaited = false;  ///< the writer waits in `Next`
};

}  // namespace kelma::cli
