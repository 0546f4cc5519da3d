// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "reference_encoding.h"

namespace kelma::reference {

namespace {

// Converts between code points and the bytes or units of UTF-8, UTF-16 and UTF-32 with plain
// arithmetic, as a yardstick for the real readers. Encoding goes from code points, through UTF-16
// units where needed, to bytes. Decoding joins bytes into units and then pairs the units up. Only
// decoding replaces what is malformed; the encoding side checks nothing and relies on valid code
// points.
void AppendUtf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        // For U+1F4E1 the four groups of bits are 0, 1F, 13 and 21, which gives F0 9F 93 A1.
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

/// The `width` bytes of `value`, most significant first when `bigEndian`.
void AppendUnit(std::string& out, char32_t value, int width, bool bigEndian) {
    for (int i = 0; i < width; ++i) {
        // With width 4 the shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for
        // little-endian.
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace

std::u16string ToUtf16(std::u32string_view text) {
    std::u16string units;
    for (const char32_t c : text) {
        if (c < 0x10000) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F4E1 leaves F4E1, which
            // splits into 3D and E1 and gives D83D DCE1.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

std::u32string ToCodePoints(std::u16string_view units) {
    std::u32string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            // Steps over the low half just used, which would otherwise count as a lone surrogate
            // in the next round.
            ++i;
        } else {
            // Only this unit is replaced. Whatever follows a lone high surrogate is still judged
            // on its own.
            text.push_back(high || low ? U'\uFFFD' : unit);
        }
    }
    return text;
}

std::u32string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    // Stops before an odd last byte, and does nothing for empty input.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Through unsigned char, since a negative char would spread its sign bits over the other
        // byte.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    std::u32string text = ToCodePoints(units);
    if (bytes.size() % 2 != 0) {
        text.push_back(U'\uFFFD');
    }
    return text;
}

std::string EncodeText(std::u32string_view text, TextEncoding encoding, bool withMark) {
    std::u32string marked;
    if (withMark) {
        // The mark is encoded like any other character, so it takes the right bytes by itself: EF
        // BB BF in UTF-8, FF FE in little-endian UTF-16.
        marked.push_back(U'\uFEFF');
    }
    marked.append(text);
    std::string bytes;
    switch (encoding) {
        case TextEncoding::Utf8:
            for (const char32_t c : marked) {
                AppendUtf8(bytes, c);
            }
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            for (const char16_t unit : ToUtf16(marked)) {
                AppendUnit(bytes, unit, 2, encoding == TextEncoding::Utf16Be);
            }
            break;
        case TextEncoding::Utf32Le:
        case TextEncoding::Utf32Be:
            for (const char32_t c : marked) {
                AppendUnit(bytes, c, 4, encoding == TextEncoding::Utf32Be);
            }
            break;
    }
    return bytes;
}

}  // namespace kelma::reference
