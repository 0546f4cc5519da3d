// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "fast_frame_writer.h"

#include "decoder/beacon_line.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>

namespace kelma {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr std::size_t FlagDigitCount = 3;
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

char* PutDecimal(char* out, std::int64_t number) {
    constexpr std::size_t MaxDigits = 20;
    return std::to_chars(out, out + MaxDigits, number).ptr;
}

}  // namespace

FastFrameWriter::Table FastFrameWriter::MakeTable(const std::vector<std::string>& texts) {
    Table table;
    std::size_t longest = 0;
    for (const std::string& text : texts) {
        longest = std::max(longest, text.size());
    }
    table.slotWidth = (longest + CopyWidth - 1) / CopyWidth * CopyWidth;
    table.slots.assign(texts.size() * table.slotWidth, '\0');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::copy(texts[i].begin(), texts[i].end(), table.slots.begin() + i * table.slotWidth);
        table.lengths.push_back(static_cast<std::uint8_t>(texts[i].size()));
    }
    return table;
}

char* FastFrameWriter::Table::Put(char* out, std::size_t value) const {
    const char* slot = slots.data() + value * slotWidth;
    for (std::size_t copied = 0; copied < slotWidth; copied += CopyWidth) {
        std::memcpy(out + copied, slot + copied, CopyWidth);
    }
    return out + lengths[value];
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
    m_head = MakeTable({partBefore(Render(exporter, 2, 1, base), 1)});
    m_beforeFrame = MakeTable({partBefore(Render(exporter, 1, 2, base), 1)});
    std::u16string otherPayload = base;
    otherPayload[0] = u'1';
    m_beforePayload = MakeTable({partBefore(Render(exporter, 1, 1, otherPayload), PayloadLength)});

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
            m_afterPayload = MakeTable({part});
        } else {
            after[item - 1] = std::move(part);
        }
    }

    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        std::vector<std::string> texts;
        for (const std::string& text : valueTexts[k]) {
            texts.push_back(text + after[k]);
        }
        m_analog.push_back(MakeTable(texts));
    }
    for (std::size_t d = 0; d < FlagDigitCount; ++d) {
        std::vector<std::string> texts;
        for (std::size_t digit = 0; digit < 16; ++digit) {
            std::string text;
            for (std::size_t bit = 0; bit < 4; ++bit) {
                const std::size_t item = FirstFlagItem - 1 + 4 * d + bit;
                assert(ItemCatalogue[item].field.bit == 8u >> bit);
                // The flag's text when set is that of the digit holding its bit alone.
                const bool set = ((digit >> (3 - bit)) & 1) != 0;
                text += valueTexts[item][set ? ItemCatalogue[item].field.bit : 0] + after[item];
            }
            texts.push_back(text);
        }
        m_flagDigits.push_back(MakeTable(texts));
    }
    const auto digitTable = [&](std::size_t item) {
        std::vector<std::string> texts;
        for (std::size_t digit = 0; digit < 16; ++digit) {
            texts.push_back(valueTexts[item][digit] + after[item]);
        }
        return MakeTable(texts);
    };
    m_hours = digitTable(ItemCount - 2);
    m_mode = digitTable(ItemCount - 1);

    constexpr std::size_t NumberLength = 20;
    m_maxRecordLength = m_head.slotWidth + m_beforeFrame.slotWidth + m_beforePayload.slotWidth +
                        m_afterPayload.slotWidth + 2 * NumberLength + HexPayload{}.text.size() +
                        m_hours.slotWidth + m_mode.slotWidth;
    for (const Table& table : m_analog) {
        m_maxRecordLength += table.slotWidth;
    }
    for (const Table& table : m_flagDigits) {
        m_maxRecordLength += table.slotWidth;
    }
}

char* FastFrameWriter::Write(char* out, std::int64_t line, std::int64_t frame,
                             const HexPayload& payload) const {
    out = PutDecimal(m_head.Put(out, 0), line);
    out = PutDecimal(m_beforeFrame.Put(out, 0), frame);
    out = m_beforePayload.Put(out, 0);
    std::memcpy(out, payload.text.data(), payload.text.size());
    out = m_afterPayload.Put(out + PayloadLength, 0);
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        out = m_analog[k].Put(out, payload.analogFields[k]);
    }
    for (std::size_t d = 0; d < FlagDigitCount; ++d) {
        out = m_flagDigits[d].Put(out, payload.digitFields[d]);
    }
    out = m_hours.Put(out, payload.digitFields[FlagDigitCount]);
    return m_mode.Put(out, payload.digitFields[FlagDigitCount + 1]);
}

}  // namespace kelma
