// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelma {

inline constexpr char16_t ReplacementCharacter = u'\uFFFD';

/// Decodes UTF-8 into UTF-16 one byte at a time, so that input may arrive in blocks cut
/// anywhere. Every byte that is not part of a well-formed sequence becomes one U+FFFD of its
/// own: a stray byte never hides the characters after it, and never merges with them.
class Utf8Decoder {
  public:
    /// Decodes one byte; `putUnit(char16_t)` receives the UTF-16 units it completes.
    template <typename Emit>
    void Put(unsigned char byte, Emit&& putUnit) {
        if (m_heldCount != 0) {
            if (ContinuesSequence(byte)) {
                m_codePoint = (m_codePoint << 6) | (byte & 0x3Fu);
                m_held[m_heldCount++] = byte;
                if (m_heldCount == m_sequenceLength) {
                    EmitCodePoint(m_codePoint, putUnit);
                    m_heldCount = 0;
                }
                return;
            }
            Flush(putUnit);
        }
        if (byte < 0x80) {
            putUnit(static_cast<char16_t>(byte));
            return;
        }
        m_sequenceLength = SequenceLength(byte);
        if (m_sequenceLength == 0) {
            putUnit(ReplacementCharacter);
            return;
        }
        m_held[0] = byte;
        m_heldCount = 1;
        m_codePoint = byte & (0x7Fu >> m_sequenceLength);
    }

    /// Whether bytes of an unfinished sequence are held.
    bool IsInSequence() const { return m_heldCount != 0; }

    /// Ends the input (or a line): the bytes of an unfinished sequence each become U+FFFD.
    template <typename Emit>
    void Flush(Emit&& putUnit) {
        for (std::size_t i = 0; i < m_heldCount; ++i) {
            putUnit(ReplacementCharacter);
        }
        m_heldCount = 0;
    }

  private:
    /// Length of the sequence a lead byte starts, or 0 for a byte that cannot lead one.
    static std::size_t SequenceLength(unsigned char lead) {
        if (lead >= 0xC2 && lead <= 0xDF) {
            return 2;
        }
        if (lead >= 0xE0 && lead <= 0xEF) {
            return 3;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            return 4;
        }
        return 0;
    }

    /// Whether `byte` may follow the held bytes. The second byte's range also rules out
    /// overlong forms, UTF-16 surrogates and code points above U+10FFFF.
    bool ContinuesSequence(unsigned char byte) const {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (m_heldCount == 1) {
            switch (m_held[0]) {
                case 0xE0:
                    low = 0xA0;
                    break;
                case 0xED:
                    high = 0x9F;
                    break;
                case 0xF0:
                    low = 0x90;
                    break;
                case 0xF4:
                    high = 0x8F;
                    break;
                default:
                    break;
            }
        }
        return byte >= low && byte <= high;
    }

    template <typename Emit>
    static void EmitCodePoint(char32_t codePoint, Emit&& putUnit) {
        if (codePoint < 0x10000) {
            putUnit(static_cast<char16_t>(codePoint));
            return;
        }
        codePoint -= 0x10000;
        putUnit(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        putUnit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }

    std::array<unsigned char, 4> m_held{};
    std::size_t m_heldCount = 0;
    std::size_t m_sequenceLength = 0;
    char32_t m_codePoint = 0;
};

/// Decodes a whole UTF-8 text, with the same replacement of ill-formed bytes.
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace kelma
