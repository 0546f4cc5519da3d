// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace kelma {

/// When each line of a transcript in the paste box began, and how sure the audio decoder was
/// of its payload, by its line number there, so that the frames decoded from the box can be
/// placed in time. The user may edit the box: lines inserted or removed above a transcript
/// line move its number, which `Shift` follows.
class TranscriptTimes {
  public:
    void Clear() { m_lines.clear(); }
    bool IsEmpty() const { return m_lines.empty(); }

    /// Line `line` (1-based) began `seconds` into the pass; the least sure character of its
    /// payload was as sure as `confidence` (0 to 1).
    void Set(std::int64_t line, double seconds, std::optional<double> confidence = std::nullopt) {
        m_lines[line] = {seconds, confidence};
    }

    std::optional<double> Seconds(std::int64_t line) const;
    std::optional<double> Confidence(std::int64_t line) const;

    /// An edit on line `line` changed the number of lines by `delta`: the lines after it
    /// move, and those it removed lose their time.
    void Shift(std::int64_t line, std::int64_t delta);

  private:
    struct Heard {
        double seconds;
        std::optional<double> confidence;
    };

    std::map<std::int64_t, Heard> m_lines;
};

}  // namespace kelma
