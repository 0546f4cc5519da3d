// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "output_sinks.h"

#include <cerrno>
#include <unistd.h>

namespace kelma::cli {

bool OffsetSink::Give(std::unique_ptr<OutputChunk> chunk) {
    if (m_stop) {
        return false;
    }
    // A chunk holds whole records and goes out whole, so that a run stopped between two
    // leaves whole records behind.
    for (std::size_t written = 0; written < chunk->used;) {
        const ssize_t count = ::pwrite(m_fd, chunk->bytes.data() + written, chunk->used - written,
                                       static_cast<off_t>(m_offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            m_error = count < 0 ? errno : EIO;
            return false;
        }
        written += static_cast<std::size_t>(count);
        m_offset += static_cast<std::uint64_t>(count);
    }
    m_spare = std::move(chunk);
    return true;
}

bool StreamSink::Give(std::unique_ptr<OutputChunk> chunk) {
    m_stream.Buffer().append(chunk->bytes.data(), chunk->used);
    m_spare = std::move(chunk);
    return m_stream.Flush();
}

}  // namespace kelma::cli
