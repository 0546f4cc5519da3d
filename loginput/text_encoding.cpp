// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "text_encoding.h"

#include <cassert>

namespace kelma {

namespace {

using namespace std::string_view_literals;

// Tells a log's encoding from its first bytes, then joins the bytes of UTF-16 and UTF-32 code
// units into values. The sniffer tries the marks in table order and falls back to UTF-8;
// `WideTextDecoder` takes its unit size and byte order from the encoding once, when constructed.
struct Mark {
    std::string_view bytes;
    TextEncoding encoding;
};

// UTF-32 LE first: its mark begins with UTF-16 LE's.
constexpr std::array<Mark, 4> Marks = {{
    {"\xFF\xFE\0\0"sv, TextEncoding::Utf32Le},
    {"\0\0\xFE\xFF"sv, TextEncoding::Utf32Be},
    {"\xFF\xFE"sv, TextEncoding::Utf16Le},
    {"\xFE\xFF"sv, TextEncoding::Utf16Be},
}};

}  // namespace

std::optional<ByteOrderMark> SniffByteOrderMark(std::string_view head, bool atEnd) {
    for (const Mark& mark : Marks) {
        // Runs before any match: FF FE alone would otherwise settle on UTF-16 LE while 00 00 may
        // follow. An empty head waits too.
        if (!atEnd && head.size() < mark.bytes.size() && mark.bytes.starts_with(head)) {
            return std::nullopt;  // the next bytes may complete this mark
        }
    }
    for (const Mark& mark : Marks) {
        if (head.starts_with(mark.bytes)) {
            return ByteOrderMark{mark.encoding, mark.bytes.size()};
        }
    }
    return ByteOrderMark{TextEncoding::Utf8, 0};
}

WideTextDecoder::WideTextDecoder(TextEncoding encoding)
    : m_unitBytes(encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 4),
      m_bigEndian(encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf32Be) {
    assert(encoding != TextEncoding::Utf8);
}

char32_t WideTextDecoder::AssembledValue() const {
    char32_t value = 0;
    for (std::size_t i = 0; i < m_unitBytes; ++i) {
        // Highest byte first: UTF-16 LE bytes 3D D8 are taken as D8, 3D and give 0xD83D.
        const std::size_t index = m_bigEndian ? i : m_unitBytes - 1 - i;
        value = (value << 8) | m_bytes[index];
    }
    return value;
}

}  // namespace kelma
