// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "progress_meter.h"

#include "export/file_name_text.h"

#include <cstdio>
#include <unistd.h>

namespace kelma::cli {

namespace {
// Inputs below this finish too fast for a progress line to be worth its flicker.
constexpr std::uint64_t LargeInputBytes = 64ULL << 20;
constexpr std::uint64_t UpdateEveryBytes = 16ULL << 20;
constexpr double Megabyte = 1024.0 * 1024.0;
}  // namespace

ProgressMeter::ProgressMeter() : m_enabled(isatty(STDERR_FILENO) == 1) {}

void ProgressMeter::Begin(std::string_view name, std::optional<std::uint64_t> totalBytes) {
    m_name = TerminalText(name);
    m_totalBytes = totalBytes;
    if (!totalBytes) {
        m_nextUpdate = LargeInputBytes;  // unknown size: shown once the input proves large
    } else {
        m_nextUpdate = *totalBytes >= LargeInputBytes ? 0 : UINT64_MAX;
    }
}

void ProgressMeter::Update(std::uint64_t bytesRead) {
    if (!m_enabled || bytesRead < m_nextUpdate) {
        return;
    }
    m_nextUpdate = bytesRead + UpdateEveryBytes;
    Show(bytesRead);
}

void ProgressMeter::Show(std::uint64_t bytesRead) {
    if (m_totalBytes && *m_totalBytes > 0) {
        std::fprintf(stderr, "\r\033[Kkelma4-decode: %s: %.0f of %.0f MB (%.0f%%)", m_name.c_str(),
                     bytesRead / Megabyte, *m_totalBytes / Megabyte,
                     100.0 * static_cast<double>(bytesRead) / static_cast<double>(*m_totalBytes));
    } else {
        std::fprintf(stderr, "\r\033[Kkelma4-decode: %s: %.0f MB", m_name.c_str(),
                     bytesRead / Megabyte);
    }
    std::fflush(stderr);
    m_shown = true;
}

void ProgressMeter::End() {
    if (m_shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }
}

}  // namespace kelma::cli
