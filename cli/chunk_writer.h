// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "output_chunk.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelma::cli {

/// Fills chunks with records and hands them on when full.
class ChunkWriter {
  public:
    explicit ChunkWriter(ChunkSink& sink) : m_sink(sink), m_chunk(sink.Take()) {
        m_chunk->used = 0;  // a chunk used before keeps its storage, not its records
        m_chunk->inputBytesDone = 0;
    }

    /// Room for `length` more bytes; none when the run stopped.
    char* Room(std::size_t length) {
        if (m_stopped) {
            return nullptr;
        }
        if (m_chunk->used + length > m_chunk->bytes.size()) {
            if (m_chunk->used > 0 && !HandOn()) {
                return nullptr;
            }
            if (m_chunk->bytes.size() < OutputChunk::FillTo + length) {
                m_chunk->bytes.resize(OutputChunk::FillTo + length);
            }
        }
        return m_chunk->bytes.data() + m_chunk->used;
    }
    void Wrote(char* end) { m_chunk->used = static_cast<std::size_t>(end - m_chunk->bytes.data()); }

    bool HandOnIfFull(std::uint64_t inputBytesDone) {
        m_chunk->inputBytesDone = inputBytesDone;
        return m_chunk->used < OutputChunk::FillTo || HandOn();
    }

    bool HandOn() {
        const std::uint64_t done = m_chunk->inputBytesDone;
        if (!Finish()) {
            return false;
        }
        m_chunk = m_sink.Take();
        m_chunk->used = 0;
        m_chunk->inputBytesDone = done;
        return true;
    }

    /// Hands on the last chunk.
    bool Finish() {
        m_stopped = m_stopped || !m_sink.Give(std::move(m_chunk));
        return !m_stopped;
    }

    bool Stopped() const { return m_stopped; }

  private:
    ChunkSink& m_sink;
    std::unique_ptr<OutputChunk> m_chunk;
    bool m_stopped = false;
};

}  // namespace kelma::cli
