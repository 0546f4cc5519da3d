// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "fast_frame_writer.h"

#include "decoder/beacon_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>

namespace kelma {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr std::size_t FlagDigitCount = 3;
constexpr std::size_t DigitFieldCount = 5;
constexpr std::size_t FirstFlagItem = AnalogItemCount + 1;
constexpr std::size_t CopyWidth = 16;

/// A payload read from text whose two-digit fields all hold `pair` and whose one-digit
/// fields all hold `digit`.
std::u16string UniformPayload(std::size_t pair, std::size_t digit) {
    std::u16string payload;
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        payload += HexDigits[pair >> 4];
        payload += HexDigits[pair & 0xF];
    }
    payload.append(PayloadLength - payload.size(), HexDigits[digit]);
    return payload;
}

/// What the general exporter writes for `payload` on line `line`, frame `frame`.
std::string Render(FrameExporter& exporter, std::int64_t line, std::int64_t frame,
                   std::u16string_view payload) {
    std::string record;
    exporter.Append(record, {line, frame, payload, DecodeBeaconLine(payload)});
    return record;
}

/// The 22 value texts of a CSV record: its last 22 fields, since no value holds a comma.
std::array<std::string, ItemCount> CsvValueTexts(FrameExporter& csv, std::u16string_view payload) {
    std::string record = Render(csv, 1, 1, payload);
    record.pop_back();  // the line end
    std::array<std::string, ItemCount> texts;
    for (std::size_t item = ItemCount; item-- > 0;) {
        const std::size_t comma = record.rfind(',');
        texts[item] = record.substr(comma + 1);
        record.resize(comma);
    }
    return texts;
}

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

constexpr std::array<std::uint64_t, 20> PowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 10;
    }
    return powers;
}();

/// The digits of a positive number, from its bits: 1233 / 4096 is just above log10(2), and
/// one comparison settles it.
inline std::size_t DecimalLength(std::uint64_t value) {
    const auto bits = static_cast<std::size_t>(64 - std::countl_zero(value | 1));
    const std::size_t digits = (bits * 1233) >> 12;
    return digits + (value >= PowersOfTen[digits] ? 1 : 0);
}

/// A positive number in decimal, two digits at a time.
inline char* PutDecimal(char* out, std::int64_t number) {
    static constexpr std::array<char, 200> Pairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    if (number < 0) {
        return std::to_chars(out, out + 20, number).ptr;  // never a line or frame number
    }
    auto value = static_cast<std::uint64_t>(number);
    char* const end = out + DecimalLength(value);
    char* at = end;
    for (; value >= 100; value /= 100) {
        at -= 2;
        std::memcpy(at, Pairs.data() + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        std::memcpy(at - 2, Pairs.data() + 2 * value, 2);
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return end;
}

/// As many bytes as `PutDecimal` writes.
inline std::size_t DecimalTextLength(std::int64_t number) {
    if (number < 0) {
        std::array<char, 20> digits;  // NOLINT: only its length is wanted
        return static_cast<std::size_t>(PutDecimal(digits.data(), number) - digits.data());
    }
    return DecimalLength(static_cast<std::uint64_t>(number));
}

/// Copies a slot of `Width` bytes (or `width` when `Width` is 0) sixteen bytes at a time.
template <std::size_t Width>
void CopySlot(char* out, const char* slot, std::size_t width) {
    const std::size_t count = Width != 0 ? Width : width;
    for (std::size_t copied = 0; copied < count; copied += CopyWidth) {
        std::memcpy(out + copied, slot + copied, CopyWidth);
    }
}

}  // namespace

FastFrameWriter::Texts FastFrameWriter::MakeTexts(const std::vector<std::string>& texts,
                                                  std::initializer_list<std::size_t> widths) {
    Texts table;
    std::size_t longest = 0;
    for (const std::string& text : texts) {
        longest = std::max(longest, text.size());
    }
    // The narrowest width that `WriteWith` has a copy of its own for, if one is wide enough.
    table.width = (longest + CopyWidth - 1) / CopyWidth * CopyWidth;
    for (const std::size_t width : widths) {
        if (width >= longest) {
            table.width = width;
            break;
        }
    }
    table.slots.assign(texts.size() * table.width, '\0');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::copy(texts[i].begin(), texts[i].end(), table.slots.begin() + i * table.width);
        table.lengths.push_back(static_cast<std::uint8_t>(texts[i].size()));
    }
    return table;
}

/// The parts of a record between its variable texts (numbers, payload, values) are found by
/// asking the general exporter: two records that differ in one text first share everything
/// before it. The tables hold the values' own texts as it writes them too.
FastFrameWriter::FastFrameWriter(ExportFormat format, std::string_view file) {
    FrameExporter exporter(format, file);
    FrameExporter csv(ExportFormat::Csv, file);

    std::array<std::vector<std::string>, ItemCount> valueTexts;
    for (std::size_t pair = 0; pair < 256; ++pair) {
        const auto texts = CsvValueTexts(csv, UniformPayload(pair, 0));
        for (std::size_t k = 0; k < AnalogItemCount; ++k) {
            valueTexts[k].push_back(texts[k]);
        }
    }
    for (std::size_t digit = 0; digit < 16; ++digit) {
        const auto texts = CsvValueTexts(csv, UniformPayload(0, digit));
        for (std::size_t item = AnalogItemCount; item < ItemCount; ++item) {
            valueTexts[item].push_back(texts[item]);
        }
    }

    const std::u16string base = UniformPayload(0, 0);
    const std::string record = Render(exporter, 1, 1, base);
    std::size_t at = 0;
    // The part from `at` up to the text that `changed` alters; `at` moves past that text.
    const auto partBefore = [&](const std::string& changed, std::size_t textLength) {
        const std::size_t length =
            CommonPrefixLength(std::string_view(record).substr(at),
                               std::string_view(changed).substr(std::min(at, changed.size())));
        std::string part = record.substr(at, length);
        at += length + textLength;
        return part;
    };
    std::vector<std::string> fixed;
    fixed.push_back(partBefore(Render(exporter, 2, 1, base), 1));
    fixed.push_back(partBefore(Render(exporter, 1, 2, base), 1));
    std::u16string otherPayload = base;
    otherPayload[0] = u'1';
    fixed.push_back(partBefore(Render(exporter, 1, 1, otherPayload), PayloadLength));

    // What follows each value: found by changing the next item alone, so that its text
    // begins differently; the last value is followed by the end of the record.
    std::array<std::string, ItemCount> after;
    for (std::size_t item = 0; item <= ItemCount; ++item) {
        if (item == ItemCount) {
            after[item - 1] = record.substr(at);
            break;
        }
        const TelemetryItem& catalogued = ItemCatalogue[item];
        const std::vector<std::string>& texts = valueTexts[item];
        std::size_t other = 1;
        while (texts[other][0] == texts[0][0]) {
            ++other;
        }
        std::u16string changed = base;
        if (catalogued.kind == ItemKind::Analog) {
            changed[2 * item] = HexDigits[other >> 4];
            changed[2 * item + 1] = HexDigits[other & 0xF];
        } else {
            // A flag's digit with only its bit set; hours and mode: their own digit.
            const std::size_t digit = catalogued.field.bit != 0 ? catalogued.field.bit : other;
            changed[catalogued.field.position - 1] = HexDigits[digit];
        }
        std::string part = partBefore(Render(exporter, 1, 1, changed), texts[0].size());
        if (item == 0) {
            fixed.push_back(std::move(part));
        } else {
            after[item - 1] = std::move(part);
        }
    }

    m_fixed = MakeTexts(fixed, {});

    std::vector<std::string> analog;
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        for (const std::string& text : valueTexts[k]) {
            analog.push_back(text + after[k]);
        }
    }
    m_analog = MakeTexts(analog, {AnalogWidths[0], AnalogWidths[1]});

    std::vector<std::string> digits;
    for (std::size_t d = 0; d < FlagDigitCount; ++d) {
        for (std::size_t digit = 0; digit < 16; ++digit) {
            std::string text;
            for (std::size_t bit = 0; bit < 4; ++bit) {
                const std::size_t item = FirstFlagItem - 1 + 4 * d + bit;
                assert(ItemCatalogue[item].field.bit == 8u >> bit);
                // The flag's text when set is that of the digit holding its bit alone.
                const bool set = ((digit >> (3 - bit)) & 1) != 0;
                text += valueTexts[item][set ? ItemCatalogue[item].field.bit : 0] + after[item];
            }
            digits.push_back(text);
        }
    }
    for (const std::size_t item : {ItemCount - 2, ItemCount - 1}) {
        for (std::size_t digit = 0; digit < 16; ++digit) {
            digits.push_back(valueTexts[item][digit] + after[item]);
        }
    }
    m_digits = MakeTexts(digits, {DigitWidths[0], DigitWidths[1]});
    m_write = ChooseWrite(m_analog.width, m_digits.width);

    m_fixedLength = PayloadLength;
    for (const std::uint8_t length : m_fixed.lengths) {
        m_fixedLength += length;
    }
    constexpr std::size_t NumberLength = 20;
    m_maxRecordLength = m_fixed.width * m_fixed.lengths.size() + 2 * NumberLength +
                        HexPayload{}.text.size() + AnalogItemCount * m_analog.width +
                        DigitFieldCount * m_digits.width;
}

std::size_t FastFrameWriter::RecordLength(std::int64_t line, std::int64_t frame,
                                          const HexPayload& payload) const {
    std::size_t length = m_fixedLength + DecimalTextLength(line) + DecimalTextLength(frame);
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        length += m_analog.lengths[256 * k + payload.analogFields[k]];
    }
    for (std::size_t j = 0; j < DigitFieldCount; ++j) {
        length += m_digits.lengths[16 * j + payload.digitFields[j]];
    }
    return length;
}

char* FastFrameWriter::Write(char* out, std::int64_t line, std::int64_t frame,
                             const HexPayload& payload) const {
    return m_write(*this, out, line, frame, payload);
}

template <std::size_t AnalogWidth, std::size_t DigitWidth>
char* FastFrameWriter::WriteWith(const FastFrameWriter& writer, char* out, std::int64_t line,
                                 std::int64_t frame, const HexPayload& payload) {
    // Everything read into locals first: a store through `out` could change any of it for
    // all the compiler knows, and it would read it all again after every copy.
    const char* fixed = writer.m_fixed.slots.data();
    const std::uint8_t* fixedLengths = writer.m_fixed.lengths.data();
    const std::size_t fixedWidth = writer.m_fixed.width;
    const char* analog = writer.m_analog.slots.data();
    const std::uint8_t* analogLengths = writer.m_analog.lengths.data();
    const std::size_t analogWidth = AnalogWidth != 0 ? AnalogWidth : writer.m_analog.width;
    const char* digits = writer.m_digits.slots.data();
    const std::uint8_t* digitLengths = writer.m_digits.lengths.data();
    const std::size_t digitWidth = DigitWidth != 0 ? DigitWidth : writer.m_digits.width;

    const auto putFixed = [&](char* at, std::size_t part) {
        CopySlot<0>(at, fixed + part * fixedWidth, fixedWidth);
        return at + fixedLengths[part];
    };
    out = PutDecimal(putFixed(out, 0), line);
    out = PutDecimal(putFixed(out, 1), frame);
    out = putFixed(out, 2);
    std::memcpy(out, payload.text.data(), payload.text.size());
    out = putFixed(out + PayloadLength, 3);

    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        const std::size_t entry = 256 * k + payload.analogFields[k];
        CopySlot<AnalogWidth>(out, analog + entry * analogWidth, analogWidth);
        out += analogLengths[entry];
    }
    for (std::size_t j = 0; j < DigitFieldCount; ++j) {
        const std::size_t entry = 16 * j + payload.digitFields[j];
        CopySlot<DigitWidth>(out, digits + entry * digitWidth, digitWidth);
        out += digitLengths[entry];
    }
    return out;
}

FastFrameWriter::WriteFunction FastFrameWriter::ChooseWrite(std::size_t analogWidth,
                                                            std::size_t digitWidth) {
    const auto withDigits = [digitWidth]<std::size_t AnalogWidth>() -> WriteFunction {
        if (digitWidth == DigitWidths[0]) {
            return &WriteWith<AnalogWidth, DigitWidths[0]>;
        }
        if (digitWidth == DigitWidths[1]) {
            return &WriteWith<AnalogWidth, DigitWidths[1]>;
        }
        return &WriteWith<AnalogWidth, 0>;
    };
    if (analogWidth == AnalogWidths[0]) {
        return withDigits.operator()<AnalogWidths[0]>();
    }
    if (analogWidth == AnalogWidths[1]) {
        return withDigits.operator()<AnalogWidths[1]>();
    }
    return withDigits.operator()<0>();
}

}  // namespace kelma
