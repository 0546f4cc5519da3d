// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kelma::cli {

/// Records of one input, a block at a time. A chunk keeps its storage when it is reused, so
/// that a long run allocates (and clears) it once.
struct OutputChunk {
    static constexpr std::size_t FillTo = 1 << 20;

    std::string bytes;  ///< storage; the records are its first `used` bytes
    std::size_t used = 0;
    std::uint64_t inputBytesDone = 0;  ///< how far into its input the records reach
};

/// Where a decoder's chunks go, in order, and where it gets empty ones.
class ChunkSink {
  public:
    virtual ~ChunkSink() = default;
    virtual std::unique_ptr<OutputChunk> Take() = 0;
    /// Returns false when the run stops (the output failed): the decoder ends at once.
    virtual bool Give(std::unique_ptr<OutputChunk> chunk) = 0;
    /// Whether the output waits for this decoder's next chunk: one that yields records slowly
    /// (a recording) hands on a chunk before it is full then, so that its records and its
    /// progress show as they come, without holding up other work while it runs ahead.
    virtual bool Awaited() { return true; }
};

}  // namespace kelma::cli
