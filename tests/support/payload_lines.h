// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <string_view>

namespace kelma::test {

/// A payload whose hours digit tells the lines apart.
inline std::u16string PayloadWithHours(int hours) {
    std::u16string payload = u"00B41E209088807095A0A";
    payload[19] = u"0123456789ABCDEF"[hours % 16];
    return payload;
}

/// `count` such payloads, each ended by `separator`.
inline std::u16string Lines(int count, std::u16string_view separator = u"\r\n") {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += PayloadWithHours(i);
        text += separator;
    }
    return text;
}

}  // namespace kelma::test
