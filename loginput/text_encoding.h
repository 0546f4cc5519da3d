// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelma {

/// The encodings a log may come in. Windows editors save "Unicode" text as UTF-16 with a
/// byte-order mark; UTF-32 is rare but marked the same way.
enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

struct ByteOrderMark {
    TextEncoding encoding;
    std::size_t length;  ///< bytes of the mark, which belong to no line
    friend bool operator==(const ByteOrderMark&, const ByteOrderMark&) = default;
};

/// The longest mark, and so the most bytes `SniffByteOrderMark` ever needs.
inline constexpr std::size_t MaxByteOrderMarkLength = 4;

/// The encoding that the first bytes of a log announce. Without a UTF-16 or UTF-32 mark a log
/// is UTF-8 with nothing to skip (the UTF-8 reader drops UTF-8's own mark). Returns nothing
/// while `head` could still grow into a longer mark, unless `atEnd` says that no more bytes
/// follow. FF FE 00 00 is read as UTF-32 LE, not as UTF-16 LE beginning with a NUL.
std::optional<ByteOrderMark> SniffByteOrderMark(std::string_view head, bool atEnd);

/// Decodes UTF-16 or UTF-32 into UTF-16 one byte at a time, so that input may arrive in blocks
/// cut anywhere. As in the UTF-8 reader, what is not well-formed becomes U+FFFD: a lone
/// surrogate, a UTF-32 value that is a surrogate or above U+10FFFF, and the incomplete code
/// unit of a log cut short.
class WideTextDecoder {
  public:
    /// `encoding` is one of the UTF-16 and UTF-32 encodings.
    explicit WideTextDecoder(TextEncoding encoding);

    /// Decodes one byte; `putUnit(char16_t)` receives the UTF-16 units it completes.
    template <typename Emit>
    void Put(unsigned char byte, Emit&& putUnit) {
        m_bytes[m_byteCount++] = byte;
        if (m_byteCount < m_unitBytes) {
            return;
        }
        m_byteCount = 0;
        const char32_t value = AssembledValue();
        if (m_unitBytes == 2) {
            PutUtf16Unit(static_cast<char16_t>(value), putUnit);
        } else {
            PutCodePoint(value, putUnit);
        }
    }

    /// Ends the input: a surrogate waiting for its partner and an incomplete code unit each
    /// become U+FFFD.
    template <typename Emit>
    void Flush(Emit&& putUnit) {
        if (m_pendingHigh != 0) {
            putUnit(Replacement);
            m_pendingHigh = 0;
        }
        if (m_byteCount != 0) {
            putUnit(Replacement);
            m_byteCount = 0;
        }
    }

  private:
    static constexpr char16_t Replacement = u'\uFFFD';
    static bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    char32_t AssembledValue() const;

    template <typename Emit>
    void PutUtf16Unit(char16_t unit, Emit&& putUnit) {
        if (m_pendingHigh != 0) {
            const char16_t high = m_pendingHigh;
            m_pendingHigh = 0;
            if (IsLow(unit)) {
                putUnit(high);
                putUnit(unit);
                return;
            }
            putUnit(Replacement);
        }
        if (IsHigh(unit)) {
            m_pendingHigh = unit;
        } else {
            putUnit(IsLow(unit) ? Replacement : unit);
        }
    }

    template <typename Emit>
    static void PutCodePoint(char32_t codePoint, Emit&& putUnit) {
        if (codePoint > 0x10FFFF || IsHigh(codePoint) || IsLow(codePoint)) {
            putUnit(Replacement);
        } else if (codePoint < 0x10000) {
            putUnit(static_cast<char16_t>(codePoint));
        } else {
            codePoint -= 0x10000;
            putUnit(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            putUnit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
    }

    std::size_t m_unitBytes;
    bool m_bigEndian;
    std::array<unsigned char, 4> m_bytes{};
    std::size_t m_byteCount = 0;
    char16_t m_pendingHigh = 0;
};

}  // namespace kelma
