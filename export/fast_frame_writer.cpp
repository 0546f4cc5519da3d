// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "fast_frame_writer.h"

#include "decoder/beacon_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kelma {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr std::size_t CopyWidth = 16;
/// The one-digit fields after the flags' digits, one item each (the hours, the mode).
constexpr std::size_t CountDigitCount = DigitFieldCount - FlagDigitCount;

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

/// The value texts of a CSV record: its last fields, one for each item, since no value holds
/// a comma.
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

/// Every text each item's value can take, by its field's value: 256 for an analog item, 16
/// for the others.
using ValueTexts = std::array<std::vector<std::string>, ItemCount>;

ValueTexts AllValueTexts(std::string_view file) {
    FrameExporter csv(ExportFormat::Csv, file);
    ValueTexts values;
    for (std::size_t pair = 0; pair < 256; ++pair) {
        const auto texts = CsvValueTexts(csv, UniformPayload(pair, 0));
        for (std::size_t k = 0; k < AnalogItemCount; ++k) {
            values[k].push_back(texts[k]);
        }
    }
    for (std::size_t digit = 0; digit < 16; ++digit) {
        const auto texts = CsvValueTexts(csv, UniformPayload(0, digit));
        for (std::size_t item = AnalogItemCount; item < ItemCount; ++item) {
            values[item].push_back(texts[item]);
        }
    }
    return values;
}

/// Walks a record of the uniform payload, cutting it into the parts between its variable
/// texts: two records that differ in one text first share everything before it.
class RecordCutter {
  public:
    explicit RecordCutter(std::string record) : m_record(std::move(record)) {}

    /// The part from where the last cut ended up to the text that `changed` alters, which
    /// is `textLength` long; the next cut begins after that text.
    std::string Before(std::string_view changed, std::size_t textLength) {
        const std::size_t length =
            CommonPrefixLength(std::string_view(m_record).substr(m_at),
                               changed.substr(std::min(m_at, changed.size())));
        std::string part = m_record.substr(m_at, length);
        m_at += length + textLength;
        return part;
    }

    std::string Rest() const { return m_record.substr(m_at); }

  private:
    std::string m_record;
    std::size_t m_at = 0;
};

/// The uniform payload with the field of `item` changed so that its value's text begins
/// differently.
std::u16string ChangedPayload(std::u16string payload, const TelemetryItem& item,
                              const std::vector<std::string>& texts) {
    std::size_t other = 1;
    while (texts[other][0] == texts[0][0]) {
        ++other;
    }
    const std::size_t at = item.field.position - 1u;
    if (item.kind == ItemKind::Analog) {
        payload[at] = HexDigits[other >> 4];
        payload[at + 1] = HexDigits[other & 0xF];
    } else {
        // A flag's digit with only its bit set; hours and mode: their own digit.
        payload[at] = HexDigits[item.field.bit != 0 ? item.field.bit : other];
    }
    return payload;
}

/// A record's texts that are the same in every record of the writer: what comes before the
/// line number, between the numbers and the payload, before the first value, and after
/// each value.
struct RecordParts {
    std::string prefix;
    std::vector<std::string> separators;
    std::string beforeValues;
    std::array<std::string, ItemCount> after;
};

RecordParts FindRecordParts(FrameExporter& exporter, const ValueTexts& values) {
    const std::u16string base = UniformPayload(0, 0);
    RecordCutter cutter(Render(exporter, 1, 1, base));
    RecordParts parts;
    parts.prefix = cutter.Before(Render(exporter, 2, 1, base), 1);
    parts.separators.push_back(cutter.Before(Render(exporter, 1, 2, base), 1));
    std::u16string otherPayload = base;
    otherPayload[0] = u'1';
    parts.separators.push_back(cutter.Before(Render(exporter, 1, 1, otherPayload), PayloadLength));

    // What follows each value: found by changing the next item alone; the last value is
    // followed by the end of the record.
    for (std::size_t item = 0; item < ItemCount; ++item) {
        const std::vector<std::string>& texts = values[item];
        const std::u16string changed = ChangedPayload(base, ItemCatalogue[item], texts);
        std::string part = cutter.Before(Render(exporter, 1, 1, changed), texts[0].size());
        (item == 0 ? parts.beforeValues : parts.after[item - 1]) = std::move(part);
    }
    parts.after[ItemCount - 1] = cutter.Rest();
    return parts;
}

/// Each analog value with what follows it, 256 for each item.
std::vector<std::string> AnalogSlots(const ValueTexts& values,
                                     const std::array<std::string, ItemCount>& after) {
    std::vector<std::string> slots;
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        for (const std::string& text : values[k]) {
            slots.push_back(text + after[k]);
        }
    }
    return slots;
}

/// For each flag digit and each of its 16 values, the texts of its flags.
std::vector<std::string> FlagSlots(const ValueTexts& values,
                                   const std::array<std::string, ItemCount>& after) {
    std::vector<std::string> slots;
    for (std::size_t d = 0; d < FlagDigitCount; ++d) {
        const std::size_t position = BeaconGroups[AnalogItemCount + d].position;
        for (std::size_t digit = 0; digit < 16; ++digit) {
            std::string text;
            for (std::size_t item = AnalogItemCount; item < ItemCount; ++item) {
                const PayloadField& field = ItemCatalogue[item].field;
                if (field.position == position) {
                    // The flag's text when set is that of the digit holding its bit alone.
                    const bool set = (digit & field.bit) != 0;
                    text += values[item][set ? field.bit : 0] + after[item];
                }
            }
            slots.push_back(text);
        }
    }
    return slots;
}

/// For each digit of one item after the flags, and each of its 16 values, the item's text.
std::vector<std::string> CountSlots(const ValueTexts& values,
                                    const std::array<std::string, ItemCount>& after) {
    std::vector<std::string> slots;
    for (std::size_t item = ItemCount - CountDigitCount; item < ItemCount; ++item) {
        for (std::size_t digit = 0; digit < 16; ++digit) {
            slots.push_back(values[item][digit] + after[item]);
        }
    }
    return slots;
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

/// As many bytes as the number's text takes.
inline std::size_t DecimalTextLength(std::int64_t number) {
    if (number < 0) {
        std::array<char, DecimalCounter::MaxLength> digits;  // NOLINT: only its length is wanted
        return static_cast<std::size_t>(
            std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr -
            digits.data());
    }
    return DecimalLength(static_cast<std::uint64_t>(number));
}

/// A line or frame number: from its counter, or in full where it is negative, which none is.
inline char* PutNumber(char* out, DecimalCounter& counter, std::int64_t number) {
    if (number < 0) {
        return std::to_chars(out, out + DecimalCounter::MaxLength, number).ptr;
    }
    return counter.Put(out, static_cast<std::uint64_t>(number));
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

std::size_t FastFrameWriter::NumberLength::Recount(std::int64_t number) {
    length = DecimalTextLength(number);
    if (number < 0) {
        from = 0;
        to = 0;  // every negative number is counted again
    } else {
        from = length == 1 ? 0 : static_cast<std::int64_t>(PowersOfTen[length - 1]);
        to = length >= 19 ? INT64_MAX : static_cast<std::int64_t>(PowersOfTen[length]);
    }
    return length;
}

FastFrameWriter::PaddedText FastFrameWriter::Padded(std::string text) {
    PaddedText padded{std::move(text), 0};
    padded.length = padded.slots.size();
    padded.slots.resize((padded.length + CopyWidth - 1) / CopyWidth * CopyWidth, '\0');
    return padded;
}

FastFrameWriter::Texts FastFrameWriter::MakeTexts(const std::vector<std::string>& texts) {
    Texts table;
    std::size_t longest = 0;
    for (const std::string& text : texts) {
        longest = std::max(longest, text.size());
    }
    table.width = (longest + CopyWidth - 1) / CopyWidth * CopyWidth;
    table.slots.assign(texts.size() * table.width, '\0');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        assert(texts[i].size() <= UINT8_MAX);
        std::copy(texts[i].begin(), texts[i].end(), table.slots.begin() + i * table.width);
        table.lengths.push_back(static_cast<std::uint8_t>(texts[i].size()));
    }
    return table;
}

FastFrameWriter::FastFrameWriter(ExportFormat format, std::string_view file) {
    FrameExporter exporter(format, file);
    const ValueTexts values = AllValueTexts(file);
    RecordParts parts = FindRecordParts(exporter, values);
    m_prefix = Padded(std::move(parts.prefix));
    m_separators = MakeTexts(parts.separators);
    m_beforeValues = Padded(std::move(parts.beforeValues));
    m_analog = MakeTexts(AnalogSlots(values, parts.after));
    m_flags = MakeTexts(FlagSlots(values, parts.after));
    m_counts = MakeTexts(CountSlots(values, parts.after));
    m_write = ChooseWrite({m_separators.width, m_analog.width, m_flags.width, m_counts.width});

    m_fixedLength = m_prefix.length + PayloadLength + m_beforeValues.length;
    for (const std::uint8_t length : m_separators.lengths) {
        m_fixedLength += length;
    }
    m_maxRecordLength = m_prefix.slots.size() + 2 * DecimalCounter::MaxLength +
                        m_separators.width * m_separators.lengths.size() +
                        HexPayload{}.text.size() + m_beforeValues.slots.size() +
                        AnalogItemCount * m_analog.width + FlagDigitCount * m_flags.width +
                        CountDigitCount * m_counts.width;
}

std::size_t FastFrameWriter::RecordLength(std::int64_t line, std::int64_t frame,
                                          const HexPayload& payload) {
    std::size_t length = m_fixedLength + m_lineLength.Of(line) + m_frameLength.Of(frame);
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        length += m_analog.lengths[256 * k + payload.analogFields[k]];
    }
    for (std::size_t j = 0; j < FlagDigitCount; ++j) {
        length += m_flags.lengths[16 * j + payload.digitFields[j]];
    }
    for (std::size_t j = FlagDigitCount; j < DigitFieldCount; ++j) {
        length += m_counts.lengths[16 * (j - FlagDigitCount) + payload.digitFields[j]];
    }
    return length;
}

char* FastFrameWriter::Write(char* out, std::int64_t line, std::int64_t frame,
                             const HexPayload& payload) {
    return m_write(*this, out, line, frame, payload);
}

template <FastFrameWriter::SlotWidths Widths>
char* FastFrameWriter::WriteWith(FastFrameWriter& writer, char* out, std::int64_t line,
                                 std::int64_t frame, const HexPayload& payload) {
    // Everything read into locals first: a store through `out` could change any of it for
    // all the compiler knows, and it would read it all again after every copy.
    const char* separators = writer.m_separators.slots.data();
    const std::uint8_t* separatorLengths = writer.m_separators.lengths.data();
    const std::size_t separatorWidth =
        Widths.separators != 0 ? Widths.separators : writer.m_separators.width;
    const char* analog = writer.m_analog.slots.data();
    const std::uint8_t* analogLengths = writer.m_analog.lengths.data();
    const std::size_t analogWidth = Widths.analog != 0 ? Widths.analog : writer.m_analog.width;
    const char* flags = writer.m_flags.slots.data();
    const std::uint8_t* flagLengths = writer.m_flags.lengths.data();
    const std::size_t flagWidth = Widths.flags != 0 ? Widths.flags : writer.m_flags.width;
    const char* counts = writer.m_counts.slots.data();
    const std::uint8_t* countLengths = writer.m_counts.lengths.data();
    const std::size_t countWidth = Widths.counts != 0 ? Widths.counts : writer.m_counts.width;

    const auto putSeparator = [&](char* at, std::size_t part) {
        CopySlot<Widths.separators>(at, separators + part * separatorWidth, separatorWidth);
        return at + separatorLengths[part];
    };
    const auto putPadded = [](char* at, const PaddedText& text) {
        CopySlot<0>(at, text.slots.data(), text.slots.size());
        return at + text.length;
    };
    out = PutNumber(putPadded(out, writer.m_prefix), writer.m_lines, line);
    out = PutNumber(putSeparator(out, 0), writer.m_frames, frame);
    out = putSeparator(out, 1);
    std::memcpy(out, payload.text.data(), payload.text.size());
    out = putPadded(out + PayloadLength, writer.m_beforeValues);

    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        const std::size_t entry = 256 * k + payload.analogFields[k];
        CopySlot<Widths.analog>(out, analog + entry * analogWidth, analogWidth);
        out += analogLengths[entry];
    }
    for (std::size_t j = 0; j < FlagDigitCount; ++j) {
        const std::size_t entry = 16 * j + payload.digitFields[j];
        CopySlot<Widths.flags>(out, flags + entry * flagWidth, flagWidth);
        out += flagLengths[entry];
    }
    for (std::size_t j = FlagDigitCount; j < DigitFieldCount; ++j) {
        const std::size_t entry = 16 * (j - FlagDigitCount) + payload.digitFields[j];
        CopySlot<Widths.counts>(out, counts + entry * countWidth, countWidth);
        out += countLengths[entry];
    }
    return out;
}

FastFrameWriter::WriteFunction FastFrameWriter::ChooseWrite(const SlotWidths& widths) {
    if (widths == CsvWidths) {
        return &WriteWith<CsvWidths>;
    }
    if (widths == JsonLinesWidths) {
        return &WriteWith<JsonLinesWidths>;
    }
    return &WriteWith<SlotWidths{0, 0, 0, 0}>;
}

}  // namespace kelma
