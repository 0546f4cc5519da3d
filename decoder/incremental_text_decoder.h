// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_store.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelma {

namespace detail {
class ChunkedReader;
}  // namespace detail

/// Keeps the decode run of an edited text up to date from the edits alone, so that a key
/// press costs the lines it touches and not the whole text. `Decode` gives exactly what
/// `DecodeText` gives for the whole text.
///
/// The text is that of a text box: besides CR LF, the units U+2028 and U+2029 each end a
/// line, as the box's own line breaks, which stand for a CR LF in the text it gives.
/// Per line only its length, its verdict and its payload are kept, never its text.
class IncrementalTextDecoder {
  public:
    /// Read access to the text as it is after an edit.
    class TextSource {
      public:
        virtual ~TextSource() = default;
        /// Units [position, position + length) of the text; valid until the next call.
        virtual std::u16string_view Read(std::int64_t position, std::int64_t length) = 0;
    };

    /// Takes in an edit that replaced the `removed` units at `position` with `added` units,
    /// now readable from `text`. Returns false when the edit provably left the text as it
    /// was (the same units put back), true when it changed it or may have.
    bool Edit(TextSource& text, std::int64_t position, std::int64_t removed, std::int64_t added);

    /// Runs the append protocol over the lines' payloads into `store`; returns `FrameCount`.
    /// The lines numbered in `noFrames` (1-based, ascending) count as holding no payload.
    std::int16_t Decode(FrameStore& store, std::span<const std::int64_t> noFrames = {}) const;

    /// True when both texts are known to consist of the same lines; false when they differ
    /// or a line is too long to have been compared.
    bool HasSameLinesAs(const IncrementalTextDecoder& other) const;

    /// Units in the text.
    std::int64_t Length() const { return m_length; }

  private:
    struct Line {
        std::int64_t length = 0;  ///< units before the line end
        /// A hash of the units, only for lines short enough to read whole at each edit; it
        /// tells an edit that put the same text back.
        std::uint64_t hash = 0;
        std::array<char16_t, PayloadLength> payload{};
        std::uint8_t endLength = 0;  ///< 0 for the last line, 1 for U+2028 or U+2029, 2 for CR LF
        bool isPayload = false;
        bool hasHash = false;

        std::int64_t Span() const { return length + endLength; }
    };

    static bool IsSameLine(const Line& before, const Line& after);

    struct Cut {
        std::int64_t position;
        std::uint8_t length;
    };

    /// The line holding `position`, and where it starts.
    std::pair<std::size_t, std::int64_t> FindLine(std::int64_t position) const;

    static Line ReadLine(detail::ChunkedReader& reader, std::int64_t start, std::int64_t length,
                         std::uint8_t endLength);
    static void FindCuts(detail::ChunkedReader& reader, std::int64_t from, std::int64_t to,
                         std::int64_t textLength, std::vector<Cut>& cuts);

    std::vector<Line> m_lines{Line{}};
    std::int64_t m_length = 0;
    std::int64_t m_payloadCount = 0;
    /// A line and where it starts, kept valid across edits, for `FindLine` to start from.
    std::size_t m_hintIndex = 0;
    std::int64_t m_hintStart = 0;
};

}  // namespace kelma
