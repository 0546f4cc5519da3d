// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "output_chunk.h"
#include "output_stream.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelma::cli {

/// Writes chunks straight to their place in a seekable output, the records of every task
/// at the offset the sizes of the tasks before it give.
class OffsetSink final : public ChunkSink {
  public:
    OffsetSink(int fd, std::uint64_t offset, const std::atomic<bool>& stop)
        : m_fd(fd), m_offset(offset), m_stop(stop) {}

    std::unique_ptr<OutputChunk> Take() override {
        return m_spare ? std::move(m_spare) : std::make_unique<OutputChunk>();
    }

    bool Give(std::unique_ptr<OutputChunk> chunk) override;

    int Error() const { return m_error; }
    /// Where the next chunk would go: the end of the last whole one written.
    std::uint64_t Offset() const { return m_offset; }

  private:
    int m_fd;
    std::uint64_t m_offset;
    const std::atomic<bool>& m_stop;
    std::unique_ptr<OutputChunk> m_spare;
    int m_error = 0;
};

/// Hands each chunk of a recording or a copied log straight to the general path's stream.
class StreamSink final : public ChunkSink {
  public:
    explicit StreamSink(OutputStream& stream) : m_stream(stream) {}

    std::unique_ptr<OutputChunk> Take() override {
        return m_spare ? std::move(m_spare) : std::make_unique<OutputChunk>();
    }

    bool Give(std::unique_ptr<OutputChunk> chunk) override;

  private:
    OutputStream& m_stream;
    std::unique_ptr<OutputChunk> m_spare;
};

}  // namespace kelma::cli
