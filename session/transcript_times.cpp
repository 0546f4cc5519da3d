// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "transcript_times.h"

#include <vector>

namespace kelma {

std::optional<double> TranscriptTimes::Seconds(std::int64_t line) const {
    const auto found = m_lines.find(line);
    if (found == m_lines.end()) {
        return std::nullopt;
    }
    return found->second.seconds;
}

std::optional<double> TranscriptTimes::Confidence(std::int64_t line) const {
    const auto found = m_lines.find(line);
    if (found == m_lines.end()) {
        return std::nullopt;
    }
    return found->second.confidence;
}

void TranscriptTimes::Shift(std::int64_t line, std::int64_t delta) {
    if (delta == 0) {
        return;
    }
    std::vector<std::pair<std::int64_t, Heard>> moved;
    auto first = m_lines.upper_bound(line);
    for (auto entry = first; entry != m_lines.end(); ++entry) {
        // A removal takes the lines just after the edited one with it.
        if (delta < 0 && entry->first <= line - delta) {
            continue;
        }
        moved.emplace_back(entry->first + delta, entry->second);
    }
    m_lines.erase(first, m_lines.end());
    m_lines.insert(moved.begin(), moved.end());
}

}  // namespace kelma
