// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "transcript_times.h"

#include <utility>

namespace kelma {

namespace {

/// Moves the entries after line `line` by `delta`; a removal takes the lines just after the
/// edited one with it.
template <typename Value>
void ShiftLines(std::map<std::int64_t, Value>& lines, std::int64_t line, std::int64_t delta) {
    if (delta == 0) {
        return;
    }
    std::vector<std::pair<std::int64_t, Value>> moved;
    auto first = lines.upper_bound(line);
    for (auto entry = first; entry != lines.end(); ++entry) {
        if (delta < 0 && entry->first <= line - delta) {
            continue;
        }
        moved.emplace_back(entry->first + delta, std::move(entry->second));
    }
    lines.erase(first, lines.end());
    lines.insert(std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

}  // namespace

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

std::vector<std::int64_t> TranscriptTimes::LinesHeardAsText(std::int64_t first,
                                                            std::int64_t last) const {
    std::vector<std::int64_t> lines;
    for (auto entry = m_heardAsText.lower_bound(first);
         entry != m_heardAsText.end() && entry->first <= last; ++entry) {
        lines.push_back(entry->first);
    }
    return lines;
}

void TranscriptTimes::LineEdited(std::int64_t line, std::u16string_view text) {
    // By its text, not by where the edit fell: a line removed below ends its edit at the
    // end of this one, which it leaves as it was.
    const auto found = m_heardAsText.find(line);
    if (found != m_heardAsText.end() && found->second != text) {
        m_heardAsText.erase(found);
    }
}

void TranscriptTimes::Shift(std::int64_t line, std::int64_t delta) {
    ShiftLines(m_lines, line, delta);
    ShiftLines(m_heardAsText, line, delta);
}

}  // namespace kelma
