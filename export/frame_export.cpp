// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_export.h"

#include "file_name_text.h"
#include "loginput/utf8_decoder.h"
#include "utc_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace kelma {

namespace {

// The first byte carries the sequence length and the top bits, each later byte six more bits.
// U+00B0 takes the two-byte branch: 0xC0 | 2 and 0x80 | 0x30 give C2 B0. Surrogates are not
// checked for here; `AppendUtf8` pairs or replaces them before it calls.
void AppendCodePoint(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

void AppendNumber(std::string& out, long long number) {
    constexpr std::size_t MaxDigits = 20;  // a sign and 19 digits
    const std::size_t start = out.size();
    // `to_chars` needs room in place, so the string first grows to the longest possible number and
    // is cut back below to what was written.
    out.resize(start + MaxDigits);
    const auto result = std::to_chars(out.data() + start, out.data() + out.size(), number);
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
}

// `to_chars` ignores the locale, so the decimal point is always a full stop and can't be mistaken
// for a CSV separator. The room is 308 + 16 = 324 characters: 309 digits, a sign and a point leave
// 13 for `decimals`, and the callers ask for 2 or 3.
void AppendFixed(std::string& out, double value, int decimals) {
    // Room for the largest double in fixed notation: its digits, a sign, a point, decimals.
    constexpr std::size_t MaxLength = std::numeric_limits<double>::max_exponent10 + 16;
    const std::size_t start = out.size();
    out.resize(start + MaxLength);
    const auto result = std::to_chars(out.data() + start, out.data() + out.size(), value,
                                      std::chars_format::fixed, decimals);
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
}

/// A time or confidence that is no number (NaN, infinite) is written as absent: neither CSV
/// readers nor JSON know "inf".
std::optional<double> FiniteOrNone(std::optional<double> value) {
    return value && std::isfinite(*value) ? value : std::nullopt;
}

/// Whether a spreadsheet would take the field for a formula.
bool LooksLikeFormula(std::u16string_view field) {
    // The empty test must come first, as `front()` needs a character. A lone minus sign is no
    // formula and stays bare, while "-5" counts as one.
    if (field.empty() || field == u"-") {
        return false;
    }
    const char16_t first = field.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@';
}

bool NeedsCsvQuotes(std::u16string_view field) {
    return std::any_of(field.begin(), field.end(), [](char16_t unit) {
        return unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n';
    });
}

/// Appends `text` as UTF-8 with `escape(out, unit)` standing in for every ASCII unit that
/// `isSpecial` picks; the special units of both formats are all ASCII.
template <typename IsSpecial, typename Escape>
void AppendEscaped(std::string& out, std::u16string_view text, IsSpecial isSpecial, Escape escape) {
    // Start of the run not yet written. Runs are converted whole, and since a cut falls only at an
    // ASCII unit, it never separates the two halves of a surrogate pair.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSpecial(text[i])) {
            AppendUtf8(out, text.substr(runStart, i - runStart));
            escape(out, text[i]);
            runStart = i + 1;
        }
    }
    // The tail after the last special unit, or the whole text if there was none; it is empty when
    // the text ends in a special unit.
    AppendUtf8(out, text.substr(runStart));
}

// Quotes are added only where needed. A formula always gets them, with an apostrophe inside in
// front of the text: =A1 becomes "'=A1". A quote within the field is doubled, so a"b becomes
// "a""b".
void AppendCsvField(std::string& out, std::u16string_view field) {
    const bool formula = LooksLikeFormula(field);
    if (!formula && !NeedsCsvQuotes(field)) {
        AppendUtf8(out, field);
        return;
    }
    out.push_back('"');
    if (formula) {
        out.push_back('\'');
    }
    AppendEscaped(
        out, field, [](char16_t unit) { return unit == u'"'; },
        [](std::string& to, char16_t) { to.append("\"\""); });
    out.push_back('"');
}

void AppendJsonString(std::string& out, std::u16string_view text) {
    constexpr std::string_view HexDigits = "0123456789abcdef";
    out.push_back('"');
    AppendEscaped(
        out, text, [](char16_t unit) { return unit < 0x20 || unit == u'"' || unit == u'\\'; },
        [HexDigits](std::string& to, char16_t unit) {
            if (unit == u'"' || unit == u'\\') {
                to.push_back('\\');
                to.push_back(static_cast<char>(unit));
                return;
            }
            to.append("\\u00");
            to.push_back(HexDigits[unit >> 4]);
            to.push_back(HexDigits[unit & 0xF]);
        });
    out.push_back('"');
}

/// A moment that has no ISO 8601 text (a year beyond 9999) is as unknown as no moment.
void AppendJsonUtc(std::string& out, std::optional<std::int64_t> unixMilliseconds) {
    std::string text;
    if (unixMilliseconds) {
        AppendUtcText(text, *unixMilliseconds);
    }
    // Empty both without a moment and when `AppendUtcText` had no text for it; collecting the text
    // apart from `out` lets null take its place before a quote is written.
    if (text.empty()) {
        out.append("null");
        return;
    }
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

}  // namespace

void AppendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // Each half of a pair holds ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600. The low half is then skipped, or it would be taken for an unpaired one.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t codePoint =
                0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            AppendCodePoint(out, codePoint);
            ++i;
        } else if (high || low) {
            // An unpaired surrogate has no UTF-8 form, so the replacement character stands in for
            // it; the unit after it is still handled by itself.
            AppendCodePoint(out, 0xFFFD);
        } else {
            AppendCodePoint(out, unit);
        }
    }
}

// The column order must match the order in which the CSV branch of `Append` writes its fields;
// both take the item columns from `ItemCatalogue`.
std::string CsvHeader() {
    std::string header = "file,line,time,utc,frame,payload,confidence";
    for (const TelemetryItem& item : ItemCatalogue) {
        header.push_back(',');
        header.append(item.column);
    }
    header.push_back('\n');
    return header;
}

// The file field is the same in each record, so it is quoted and escaped once here. `FileNameText`
// runs first so that ill-formed bytes survive decoding as distinct \xHH texts; in JSON their
// backslash is then doubled.
FrameExporter::FrameExporter(ExportFormat format, std::string_view file) : m_format(format) {
    const std::u16string text = DecodeUtf8(FileNameText(file));
    if (format == ExportFormat::Csv) {
        AppendCsvField(m_fileField, text);
    } else {
        AppendJsonString(m_fileField, text);
    }
}

// Replaces the station for the records appended afterwards. The field stays empty for CSV, which
// has no such column, and when both texts are empty, so the key is then left out altogether. If
// just one is empty, it is written as null.
void FrameExporter::SetStation(std::u16string_view callSign, std::u16string_view locator) {
    m_stationField.clear();
    if (m_format != ExportFormat::JsonLines || (callSign.empty() && locator.empty())) {
        return;
    }
    const auto appendText = [this](std::u16string_view text) {
        if (text.empty()) {
            m_stationField.append("null");
        } else {
            AppendJsonString(m_stationField, text);
        }
    };
    m_stationField.append(",\"station\":{\"callSign\":");
    appendText(callSign);
    m_stationField.append(",\"locator\":");
    appendText(locator);
    m_stationField.push_back('}');
}

/// Analog items keep their full precision; the others are whole numbers by construction,
/// nearly always a single digit (flags, hours, mode).
void FrameExporter::AppendValue(std::string& out, const TelemetryFrame& values,
                                const TelemetryItem& item) {
    const double value = values.Value(item.number);
    if (item.kind == ItemKind::Analog) {
        m_analogTexts.Append(out, value);
    } else if (value >= 0 && value <= 9) {
        // Shortcut for a single digit, which needs no resizing of the string as `AppendNumber`
        // does.
        out.push_back(static_cast<char>('0' + static_cast<int>(value)));
    } else {
        AppendNumber(out, static_cast<long long>(value));
    }
}

void FrameExporter::Append(std::string& out, const ExportedFrame& frame) {
    constexpr int TimeDecimals = 2;
    constexpr int ConfidenceDecimals = 3;
    const std::optional<double> time = FiniteOrNone(frame.time);
    const std::optional<double> confidence = FiniteOrNone(frame.confidence);
    if (m_format == ExportFormat::Csv) {
        out.append(m_fileField);
        out.push_back(',');
        AppendNumber(out, frame.line);
        out.push_back(',');
        // An absent time leaves its field empty but keeps the comma after it, so later columns
        // don't shift. The moment and the confidence work the same way.
        if (time) {
            AppendFixed(out, *time, TimeDecimals);
        }
        out.push_back(',');
        if (frame.utcMilliseconds) {
            AppendUtcText(out, *frame.utcMilliseconds);
        }
        out.push_back(',');
        AppendNumber(out, frame.frame);
        out.push_back(',');
        AppendCsvField(out, frame.payload);
        out.push_back(',');
        if (confidence) {
            AppendFixed(out, *confidence, ConfidenceDecimals);
        }
        // The values must stay the last fields, in catalogue order: `CsvValueTexts` in the fast
        // writer finds them by cutting the record at its commas from the end.
        for (const TelemetryItem& item : ItemCatalogue) {
            out.push_back(',');
            AppendValue(out, frame.values, item);
        }
        // One character, as `CsvValueTexts` removes exactly one as the line end.
        out.push_back('\n');
        return;
    }
    // JSON keeps the key and writes null, where CSV leaves the field empty.
    const auto appendOptional = [&out](const std::optional<double>& value, int decimals) {
        if (value) {
            AppendFixed(out, *value, decimals);
        } else {
            out.append("null");
        }
    };
    out.append("{\"file\":");
    out.append(m_fileField);
    out.append(",\"line\":");
    AppendNumber(out, frame.line);
    out.append(",\"time\":");
    appendOptional(time, TimeDecimals);
    out.append(",\"utc\":");
    AppendJsonUtc(out, frame.utcMilliseconds);
    out.append(",\"frame\":");
    AppendNumber(out, frame.frame);
    out.append(",\"payload\":");
    AppendJsonString(out, frame.payload);
    out.append(",\"confidence\":");
    appendOptional(confidence, ConfidenceDecimals);
    out.append(",\"values\":{");
    for (const TelemetryItem& item : ItemCatalogue) {
        // Puts a comma before every item but number 1, which relies on that item coming first in
        // the catalogue.
        if (item.number > 1) {
            out.push_back(',');
        }
        out.push_back('"');
        // Written without escaping, so a column name must hold no quote, backslash or control
        // character.
        out.append(item.column);
        out.append("\":");
        AppendValue(out, frame.values, item);
    }
    out.push_back('}');
    // Closes nothing itself: the station text begins with its own comma and follows the closed
    // values object, or is empty. The last brace then ends the record.
    out.append(m_stationField);
    out.append("}\n");
}

}  // namespace kelma
