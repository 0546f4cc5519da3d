// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "output_sinks.h"

#include <cerrno>
#include <unistd.h>

namespace kelma::cli {

bool OffsetSink::Give(std::unique_ptr<OutputChunk> chunk) {
    for (std::size_t written = 0; written < chunk->used && !m_stop;) {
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
    return !m_stop;
}

bool StreamSink::Give(std::unique_ptr<OutputChunk> chunk) {
    m_stream.Buffer().append(chunk->bytes.data(), chunk->used);
    m_spare = std::move(chunk);
    return m_stream.Flush();
}

}  // namespace kelma::cli
