// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_readout.h"

#include "qt_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace kelma::ui {

namespace {

/// Rounds the decimal digits of `digits` (shortest round-trip form, no exponent, no sign)
/// half away from zero to two decimals.
std::string RoundToTwoDecimals(std::string digits) {
    std::size_t point = digits.find('.');
    if (point == std::string::npos) {
        point = digits.size();
        digits += '.';
    }
    digits.append(3, '0');  // at least three decimals from here on
    const bool roundUp = digits[point + 3] >= '5';
    digits.resize(point + 3);
    if (roundUp) {
        std::size_t i = digits.size();
        while (i-- > 0) {
            if (digits[i] == '.') {
                continue;
            }
            if (digits[i] != '9') {
                ++digits[i];
                return digits;
            }
            digits[i] = '0';
        }
        digits.insert(digits.begin(), '1');
    }
    return digits;
}

QString QtLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString FormatTwoDecimals(double value, const QLocale& locale) {
    std::array<char, 400> buffer{};  // room for any double in fixed notation
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(value), std::chars_format::fixed);
    const std::string rounded = RoundToTwoDecimals(std::string(buffer.data(), result.ptr));
    const bool negative = std::signbit(value) && rounded != "0.00";
    QString text = QString::fromLatin1(rounded);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<QString> ModeText(double mode) {
    for (const MissionMode& known : MissionModes) {
        if (mode == known.value) {
            return QtLatin1(known.text);
        }
    }
    return std::nullopt;
}

namespace {

/// What the readout shows for `value` of `item`: nothing for a mission mode it has no
/// description of, which leaves the box as it was.
std::optional<QString> ValueText(const TelemetryItem& item, double value, const QLocale& locale) {
    switch (item.kind) {
        case ItemKind::Analog:
            return FormatTwoDecimals(value, locale);
        case ItemKind::Flag:
            return QtLatin1(value == 1.0 ? item.words.whenSet : item.words.whenClear);
        case ItemKind::HoursCounter:
            return QString::number(static_cast<long long>(std::round(value)));
        case ItemKind::MissionMode:
            return ModeText(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<FrameReadout> ShowFrame(const FrameStore& store, int position,
                                      const QLocale& locale) {
    if (position < 1 || position > FrameCapacity) {
        return std::nullopt;
    }
    const TelemetryFrame& frame = store.Record(position);
    FrameReadout readout;
    for (const TelemetryItem& item : ItemCatalogue) {
        readout.valueTexts[static_cast<std::size_t>(item.number - 1)] =
            ValueText(item, frame.Value(item.number), locale);
    }
    for (int item = 1; item <= AnalogItemCount; ++item) {
        readout.unitTexts[static_cast<std::size_t>(item - 1)] = QtText(CatalogueItem(item).unit);
    }
    return readout;
}

}  // namespace kelma::ui
