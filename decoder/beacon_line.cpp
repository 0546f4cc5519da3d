// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "beacon_line.h"

#include "detail/normalise_stages.h"

#include <unicode/uchar.h>

#include <cassert>

namespace kelma {

namespace detail {

char32_t SimpleUpperCase(char32_t codePoint) {
    const auto upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(codePoint)));
    const bool samePlane = (upper > 0xFFFF) == (codePoint > 0xFFFF);
    return samePlane ? upper : codePoint;
}

namespace {

class StringCollector {
  public:
    void Put(char16_t unit) { m_text.push_back(unit); }
    void Flush() {}
    std::u16string& Text() { return m_text; }

  private:
    std::u16string m_text;
};

bool IsHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F') ||
           (unit >= u'a' && unit <= u'f');
}

int HexDigitValue(char16_t unit) {
    if (unit <= u'9') {
        return unit - u'0';
    }
    return (unit | 0x20) - u'a' + 10;
}

char16_t AsciiUpper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

bool StartsWithPrefix(std::u16string_view field, std::u16string_view prefix) {
    return field.size() >= 2 && AsciiUpper(field[0]) == prefix[0] &&
           AsciiUpper(field[1]) == prefix[1];
}

/// Reads the hex digits that follow an "&H" prefix, as the 16-bit two's-complement number
/// they spell. Digits beyond 16 bits are a conversion failure, which reads as 0.
std::int16_t ReadHexDigits(std::u16string_view digits) {
    unsigned value = 0;
    for (const char16_t unit : digits) {
        if (unit == u' ' || unit == u'\t' || unit == u'\n') {
            continue;
        }
        if (!IsHexDigit(unit)) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(HexDigitValue(unit));
        if (value > 0xFFFF) {
            return 0;
        }
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

/// Characters `first` to `first + count - 1` (1-based) of the payload, or fewer at its end.
std::u16string_view Field(std::u16string_view payload, std::size_t first, std::size_t count) {
    if (first > payload.size()) {
        return {};
    }
    return payload.substr(first - 1, count);
}

double FlagBit(int digit, int bit) {
    return (digit & bit) / bit;
}

}  // namespace
}  // namespace detail

std::u16string NormaliseBeaconLine(std::u16string_view line) {
    detail::NormalisingChain<detail::StringCollector> chain;
    chain.Put(line);
    chain.Flush();
    return std::move(chain.Output().Text());
}

std::int16_t HexFieldValue(std::u16string_view field) {
    // "0X" and "&H" (in either case) both introduce the digits; without either, the whole
    // field is the digits.
    if (detail::StartsWithPrefix(field, u"0X") || detail::StartsWithPrefix(field, u"&H")) {
        field.remove_prefix(2);
    }
    return detail::ReadHexDigits(field);
}

TelemetryFrame DecodeBeaconLine(std::u16string_view payload) {
    assert(payload.size() == PayloadLength);
    using detail::Field;

    std::array<double, AnalogItemCount + 1> t{};  // t[k] for k = 1 to 8
    for (std::size_t k = 1; k <= AnalogItemCount; ++k) {
        // 16 × (0 to 255) stays well inside 16 bits, so no overflow can occur here.
        t[k] = 16.0 * HexFieldValue(Field(payload, 2 * k - 1, 2));
    }

    TelemetryFrame frame;
    frame.SetValue(1, (3000.0 * (t[1] / 4095.0) - 127.0) / 0.323);
    frame.SetValue(2, (3000.0 * (t[2] / 4094.0) - 2048.0) / 0.552);
    frame.SetValue(3, (300.0 * t[3]) / 4095.0);
    frame.SetValue(4, (300.0 * t[4]) / 4095.0);
    for (int k = 5; k <= AnalogItemCount; ++k) {
        frame.SetValue(k, 100.0 * ((3.0 * t[static_cast<std::size_t>(k)]) / 4095.0 - 1.5));
    }

    // Digits 17, 18 and 19 carry four flags each, most significant bit first.
    int item = AnalogItemCount + 1;
    for (std::size_t position = 17; position <= 19; ++position) {
        const int digit = HexFieldValue(Field(payload, position, 1));
        for (const int bit : {8, 4, 2, 1}) {
            frame.SetValue(item++, detail::FlagBit(digit, bit));
        }
    }
    frame.SetValue(21, HexFieldValue(Field(payload, 20, 1)));
    frame.SetValue(22, HexFieldValue(Field(payload, 21, 1)));
    return frame;
}

}  // namespace kelma
