// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/payload_scanner.h"
#include "text_encoding.h"
#include "utf8_decoder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelma {

/// Cuts the bytes of a beacon log into lines and reports every payload among them. The bytes
/// are UTF-8, or UTF-16 or UTF-32 when the log begins with their byte-order mark, and may
/// arrive in blocks cut anywhere; a line ends at CR LF, a lone CR or a lone LF; a byte-order
/// mark at the very start is dropped. Memory use is constant: neither the log nor any one
/// line is ever held whole.
class BeaconLogReader {
  public:
    /// Receives each payload's normalised units and the 1-based number of its line.
    using PayloadHandler = std::function<void(std::u16string_view payload, std::int64_t line)>;

    explicit BeaconLogReader(PayloadHandler onPayload) : m_onPayload(std::move(onPayload)) {}

    /// Lines longer than this are not told to an `OtherLineHandler`: holding them would undo
    /// the reader's bound on memory, and no damaged copy of a beacon line is that long.
    static constexpr std::size_t KeptLineUnits = 4096;

    /// Receives each line that is not a payload, as it stands, and its number.
    using OtherLineHandler = std::function<void(std::u16string_view line, std::int64_t number)>;

    /// Also tells every line that is not a payload and not longer than `KeptLineUnits`.
    void SetOtherLineHandler(OtherLineHandler onOtherLine) {
        m_onOtherLine = std::move(onOtherLine);
    }

    /// Receives the moment a transcript's comment line gives (`ReadUtcComment`), in
    /// milliseconds since 1970-01-01T00:00:00Z, and the comment's line number. Such a line is
    /// told here only, never to an `OtherLineHandler`, whether or not this is set: it is no
    /// damaged beacon line.
    using UtcCommentHandler = std::function<void(std::int64_t unixMilliseconds, std::int64_t line)>;

    void SetUtcCommentHandler(UtcCommentHandler onUtcComment) {
        m_onUtcComment = std::move(onUtcComment);
    }

    void Feed(std::string_view bytes);

    /// Ends the log. A last line without a line end still counts; nothing after the final
    /// line end makes a line of its own.
    void Finish();

  private:
    void Decide(ByteOrderMark mark);
    void FeedUtf8(std::string_view bytes);
    void FeedWide(std::string_view bytes);
    void PutWideUnits();
    void PutByte(unsigned char byte);
    void PutUnit(char16_t unit);
    void PutLineEnd(bool isCr);
    void EndLine();
    /// How many units of a line are worth keeping: a comment's worth for its handler, or
    /// `KeptLineUnits` for the other lines'; one more is kept to tell a longer line.
    std::size_t KeptUnits() const;
    template <typename Unit>
    void Scan(std::basic_string_view<Unit> part);

    PayloadHandler m_onPayload;
    OtherLineHandler m_onOtherLine;
    UtcCommentHandler m_onUtcComment;
    std::u16string
        m_lineUnits;  ///< the line so far, as much as `KeptUnits` asks for and one unit more
    /// The first bytes, held until they tell the encoding.
    std::array<char, MaxByteOrderMarkLength> m_head{};
    std::size_t m_headCount = 0;
    std::optional<TextEncoding> m_encoding;
    std::optional<WideTextDecoder> m_wide;
    std::u16string m_wideUnits;  ///< a part of a UTF-16 or UTF-32 block, decoded
    Utf8Decoder m_utf8;
    PayloadScanner m_scanner;
    std::int64_t m_line = 1;
    bool m_lineHasContent = false;  ///< whether anything, even a dropped BOM, began this line
    bool m_afterCr = false;
    bool m_atStart = true;
};

}  // namespace kelma
