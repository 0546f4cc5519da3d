// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "beacon_line.h"

#include "detail/normalise_stages.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <utility>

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
    void PutIf(char16_t unit, bool wanted) {
        if (wanted) {
            m_text.push_back(unit);
        }
    }
    void Flush() {}
    static bool IsFull() { return false; }
    std::u16string& Text() { return m_text; }

  private:
    std::u16string m_text;
};

/// What the number reader makes of an ASCII unit; anything else ends the number.
enum : signed char { EndsNumber = -1, Skipped = -2 };
constexpr std::array<signed char, 0x80> HexDigitValues = [] {
    std::array<signed char, 0x80> values{};
    values.fill(EndsNumber);
    for (int digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<signed char>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<signed char>(10 + digit);
        values['a' + digit] = static_cast<signed char>(10 + digit);
    }
    values[' '] = values['\t'] = values['\n'] = Skipped;
    return values;
}();

char16_t AsciiUpper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

bool StartsWithPrefix(std::u16string_view field, std::u16string_view prefix) {
    return field.size() >= 2 && AsciiUpper(field[0]) == prefix[0] &&
           AsciiUpper(field[1]) == prefix[1];
}

int DigitValue(char16_t unit) {
    return unit < 0x80 ? int{HexDigitValues[unit]} : int{EndsNumber};
}

/// Reads the hex digits that follow an "&H" prefix, as the 16-bit two's-complement number
/// they spell. Digits beyond 16 bits are a conversion failure, which reads as 0.
std::int16_t ReadHexDigits(std::u16string_view digits) {
    unsigned value = 0;
    for (const char16_t unit : digits) {
        const int digit = DigitValue(unit);
        if (digit == Skipped) {
            continue;
        }
        if (digit == EndsNumber) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFFFF) {
            return 0;
        }
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The two field readers below give what `HexFieldValue` gives for a field of one and of two
// units, without its general loop: the decoder reads every field of every payload of a log.

int OneUnitFieldValue(char16_t unit) {
    return std::max(DigitValue(unit), 0);
}

int TwoUnitFieldValue(char16_t first, char16_t second) {
    const int high = DigitValue(first);
    const int low = DigitValue(second);
    if (high >= 0 && low >= 0) {
        return high * 16 + low;  // two hex digits: nearly every field of a real log
    }
    const char16_t upperSecond = AsciiUpper(second);
    if ((first == u'0' && upperSecond == u'X') || (first == u'&' && upperSecond == u'H')) {
        return 0;  // a prefix with no digits after it
    }
    if (high == EndsNumber) {
        return 0;
    }
    if (high == Skipped) {
        return std::max(low, 0);
    }
    return low >= 0 ? high * 16 + low : high;
}

/// The value of each analog item for every value 0 to 255 of its two-digit field: a log
/// holds millions of payloads but each item only 256 different values, and a lookup gives
/// bit for bit the double the formula gives.
struct AnalogTables {
    AnalogTables() {
        for (std::size_t k = 0; k < AnalogItemCount; ++k) {
            const AnalogFormula formula = ItemCatalogue[k].formula;
            for (std::size_t h = 0; h < 256; ++h) {
                item[k][h] = formula(16.0 * static_cast<double>(h));  // 0 to 4080
            }
        }
    }
    std::array<std::array<double, 256>, AnalogItemCount> item{};  // index 0 holds item 1
};

const AnalogTables& Analog() {
    static const AnalogTables tables;
    return tables;
}

/// A flag's bit of its digit as 0 or 1, by arithmetic: the flags of a log change from
/// payload to payload, and a branch on each would be mispredicted half the time.
double FlagValue(int digit, std::uint8_t bit) {
    return static_cast<double>((digit >> std::countr_zero(bit)) & 1);
}

using PayloadUnits = std::array<char16_t, PayloadLength>;

/// Sets the value of catalogue entry `Index` from its field. A template, so that each item's
/// field and conversion are fixed when compiled: plain reads, one for each item, instead of a loop
/// that asks every payload again what each item is.
template <std::size_t Index>
void DecodeItem(const PayloadUnits& units, const AnalogTables& analog, TelemetryFrame& frame) {
    constexpr TelemetryItem item = ItemCatalogue[Index];
    constexpr std::size_t at = item.field.position - 1;
    if constexpr (item.kind == ItemKind::Analog) {
        static_assert(item.field.width == 2);
        const int h = TwoUnitFieldValue(units[at], units[at + 1]);
        frame.SetValue(item.number, analog.item[Index][static_cast<std::size_t>(h)]);
    } else if constexpr (item.kind == ItemKind::Flag) {
        static_assert(item.field.width == 1 && item.field.bit != 0);
        frame.SetValue(item.number, FlagValue(OneUnitFieldValue(units[at]), item.field.bit));
    } else {
        static_assert(item.field.width == 1);
        frame.SetValue(item.number, OneUnitFieldValue(units[at]));
    }
}

template <std::size_t... Index>
void DecodeItems(const PayloadUnits& units, TelemetryFrame& frame,
                 std::index_sequence<Index...> /*unused*/) {
    const AnalogTables& analog = Analog();
    (DecodeItem<Index>(units, analog, frame), ...);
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
    // A shorter text reads as if cut off: a NUL ends a number just as the end of a field does.
    // Only then is the padding written, a cost every payload of a log would pay otherwise.
    detail::PayloadUnits units;  // NOLINT: filled just below
    if (payload.size() < PayloadLength) {
        units.fill(0);
    }
    std::copy_n(payload.begin(), std::min(payload.size(), PayloadLength), units.begin());
    TelemetryFrame frame;
    detail::DecodeItems(units, frame, std::make_index_sequence<ItemCount>{});
    return frame;
}

}  // namespace kelma
