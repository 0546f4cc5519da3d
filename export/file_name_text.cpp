// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "file_name_text.h"

#include <algorithm>
#include <cstddef>

namespace kelma {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when its first
/// byte begins none. The ranges are those of the Unicode standard's table of well-formed
/// sequences, which rule out overlong forms, surrogates and code points above U+10FFFF.
std::size_t WellFormedLength(std::string_view bytes) {
    const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto within = [&](std::size_t i, unsigned low, unsigned high) {
        return i < bytes.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return within(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view HexDigits = "0123456789ABCDEF";
    out.append("\\x");
    out.push_back(HexDigits[byte >> 4]);
    out.push_back(HexDigits[byte & 0xF]);
}

bool IsControl(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    // U+0080 to U+009F are C2 80 to C2 9F.
    return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

std::string EscapedName(std::string_view bytes, bool escapeControls) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = WellFormedLength(bytes);
        const std::string_view sequence = bytes.substr(0, std::max<std::size_t>(length, 1));
        if (length == 0 || (escapeControls && IsControl(sequence))) {
            for (const char byte : sequence) {
                AppendHexEscape(text, static_cast<unsigned char>(byte));
            }
        } else {
            text.append(sequence);
        }
        bytes.remove_prefix(sequence.size());
    }
    return text;
}

}  // namespace

std::string FileNameText(std::string_view nameBytes) {
    return EscapedName(nameBytes, false);
}

std::string TerminalText(std::string_view nameBytes) {
    return EscapedName(nameBytes, true);
}

}  // namespace kelma
