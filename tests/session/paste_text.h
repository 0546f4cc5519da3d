// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/incremental_text_decoder.h"
#include "session/decode_session.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace kelma::test {

/// The paste box's text as a window holds it, each edit reported to the lines that follow
/// it as the box reports them, without a widget.
class PasteText : public IncrementalTextDecoder::TextSource {
  public:
    explicit PasteText(IncrementalTextDecoder& lines) : m_lines(lines) {}

    std::u16string_view Read(std::int64_t position, std::int64_t length) override {
        return std::u16string_view(m_text).substr(static_cast<std::size_t>(position),
                                                  static_cast<std::size_t>(length));
    }

    const std::u16string& Text() const { return m_text; }

    /// Puts `text` in the place of the whole text.
    void Replace(std::u16string text) {
        const auto removed = static_cast<std::int64_t>(m_text.size());
        m_text = std::move(text);
        m_lines.Edit(*this, 0, removed, static_cast<std::int64_t>(m_text.size()));
    }

    /// Puts `line` after the text on a line of its own, with its line end, as a heard line
    /// goes; returns its line number.
    std::int64_t AppendLine(std::u16string_view line) {
        const auto position = static_cast<std::int64_t>(m_text.size());
        if (!m_text.empty() && !m_text.ends_with(u"\r\n")) {
            m_text += u"\r\n";
        }
        std::int64_t number = 1;
        for (std::size_t end = m_text.find(u"\r\n"); end != m_text.npos;
             end = m_text.find(u"\r\n", end + 2)) {
            ++number;
        }
        m_text += line;
        m_text += u"\r\n";
        m_lines.Edit(*this, position, 0, static_cast<std::int64_t>(m_text.size()) - position);
        return number;
    }

  private:
    std::u16string m_text;
    IncrementalTextDecoder& m_lines;
};

/// Puts a heard line after the paste text and into the session as the window does: the text
/// changed, the session decodes it, then takes the line. Returns its line number.
inline std::int64_t PutHeardLine(DecodeSession& session, PasteText& paste,
                                 const audio::TranscribedLine& line, bool timed) {
    const std::int64_t number =
        paste.AppendLine(QString::fromStdString(line.text).toStdU16String());
    session.DecodePaste();
    session.TakeHeardLine(number, line, timed);
    return number;
}

}  // namespace kelma::test
