// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "output_stream.h"

#include <cerrno>
#include <cstring>

namespace kelma::cli {

bool OutputStream::Flush() {
    if (!m_error.empty()) {
        return false;
    }
    errno = 0;
    const std::size_t written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    // fflush as well: a full disk often shows only when stdio hands its own buffer over.
    if (written != m_buffer.size() || std::fflush(m_file) != 0) {
        m_errorNumber = errno;
        m_error = errno != 0 ? std::strerror(errno) : "write failed";
        return false;
    }
    m_buffer.clear();
    return true;
}

}  // namespace kelma::cli
