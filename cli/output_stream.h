// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

namespace kelma::cli {

/// Buffers text for a stdio stream and remembers the first write failure, so that a full disk
/// ends the run with a message instead of silently dropping records.
class OutputStream {
  public:
    explicit OutputStream(std::FILE* file) : m_file(file) { m_buffer.reserve(BufferSize); }

    /// Text appended here is written by the next `FlushIfFull` or `Flush`.
    std::string& Buffer() { return m_buffer; }

    bool FlushIfFull() { return m_buffer.size() < BufferSize || Flush(); }

    /// Writes everything buffered. Returns false, and keeps the reason, on failure.
    bool Flush();

    /// The reason of the first failure, empty while every write succeeded.
    const std::string& Error() const { return m_error; }

    /// Whether the first failure was a pipe whose reader had gone, as `head` goes once it has
    /// its lines: not a fault of the run.
    bool ReaderHasGone() const { return m_errorNumber == EPIPE; }

  private:
    static constexpr std::size_t BufferSize = 1 << 16;

    std::FILE* m_file;
    std::string m_buffer;
    std::string m_error;
    int m_errorNumber = 0;
};

}  // namespace kelma::cli
