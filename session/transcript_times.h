// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelma {

/// When each line of a transcript in the paste box began, how sure the audio decoder was of
/// its payload, and which lines it heard as free text rather than as a beacon line, by their
/// line numbers there, so that the frames decoded from the box can be placed in time. The
/// user may edit the box: lines inserted or removed above a transcript line move its number,
/// which `Shift` follows.
class TranscriptTimes {
  public:
    void Clear() {
        m_lines.clear();
        m_heardAsText.clear();
    }
    bool IsEmpty() const { return m_lines.empty() && m_heardAsText.empty(); }

    /// Line `line` (1-based) began `seconds` into the pass; its payload was right with the
    /// chance `confidence` (0 to 1). Whether it was heard as free text stays.
    void Set(std::int64_t line, double seconds, std::optional<double> confidence = std::nullopt) {
        m_lines[line] = {seconds, confidence};
    }

    std::optional<double> Seconds(std::int64_t line) const;
    std::optional<double> Confidence(std::int64_t line) const;

    /// The lines lose their times: a new listening counts from its own start. Those heard as
    /// free text stay so, or listening again would make frames of them.
    void ClearTimes() { m_lines.clear(); }

    /// Line `line` holds `text`, which the audio decoder heard as free text and not as a
    /// beacon line: no frame, however it reads, while the line holds that text.
    void SetHeardAsText(std::int64_t line, std::u16string text) {
        m_heardAsText[line] = std::move(text);
    }
    /// The lines from `first` to `last` that hold what was heard as free text, in order.
    std::vector<std::int64_t> LinesHeardAsText(
        std::int64_t first = 1, std::int64_t last = std::numeric_limits<std::int64_t>::max()) const;
    bool IsHeardAsText(std::int64_t line) const { return m_heardAsText.contains(line); }

    /// Line `line` was edited and now reads `text`: a line heard as free text that reads
    /// otherwise is the user's own text from now on, decoded as typed.
    void LineEdited(std::int64_t line, std::u16string_view text);

    /// An edit on line `line` changed the number of lines by `delta`: the lines after it
    /// move, and those it removed lose their time.
    void Shift(std::int64_t line, std::int64_t delta);

  private:
    struct Heard {
        double seconds;
        std::optional<double> confidence;
    };

    std::map<std::int64_t, Heard> m_lines;
    std::map<std::int64_t, std::u16string> m_heardAsText;
};

}  // namespace kelma
