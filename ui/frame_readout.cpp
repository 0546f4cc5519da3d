// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_readout.h"

#include "qt_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kelma::ui {

namespace {

struct StatusWords {
    const char* whenOne;
    const char* otherwise;
};

// Items 9 to 20.
constexpr std::array<StatusWords, 12> FlagWords = {{
    {"NORMAL", "ABNORMAL"},
    {"RESERVE", "NOTHING"},
    {"MISSION", "NOMINAL"},
    {"NORMAL", "KILL"},
    {"NORMAL", "KILL"},
    {"SUN", "ECLIPSE"},
    {"SUN", "ECLIPSE"},
    {"SUN", "ECLIPSE"},
    {"SUN", "ECLIPSE"},
    {"SUN", "ECLIPSE"},
    {"ON", "OFF"},
    {"ON", "OFF"},
}};

struct Mode {
    int value;
    const char* text;
};

// The beacon documentation's own wording, spelling slips included: stations match on it.
constexpr std::array<Mode, 13> Modes = {{
    {0, "HVSA Discharge Count or V-I Measurement"},
    {1, "HVSA + OBO Simple Waveform Capture + Counter or Full Waveform Capture + Counter"},
    {3,
     "HVSA + OBO + AVC Simple Waveform Capture + AVC + Counter or Full Waveform Capture + "
     "AVC + Counter"},
    {5, "HVSA + VAT + OBO Waveform Capture + Counter"},
    {6, "HVSA + VAT + OBO + AVC Waveform Capture + AVC + Counter"},
    {7, "AVC AVC Reference Picture Mode"},
    {8, "DLP, PEC Normal Measurement"},
    {9, "DLP + HVSA, ELF + HVSA, VAT + HVSA Measurment with High Voltage Source"},
    {10, "CAM Timer, Target, Nomal Mode"},
    {11, "SNG"},
    {12, "S-band Downlink"},
    {13, "S-band processing"},
    {14, "Nominal"},
}};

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
    for (const Mode& known : Modes) {
        if (mode == known.value) {
            return QString::fromLatin1(known.text);
        }
    }
    return std::nullopt;
}

std::optional<FrameReadout> ShowFrame(const FrameStore& store, int position,
                                      const QLocale& locale) {
    if (position < 1 || position > FrameCapacity) {
        return std::nullopt;
    }
    const TelemetryFrame& frame = store.Record(position);
    FrameReadout readout;
    for (int item = 1; item <= AnalogItemCount; ++item) {
        const auto index = static_cast<std::size_t>(item - 1);
        readout.valueTexts[index] = FormatTwoDecimals(frame.Value(item), locale);
        readout.unitTexts[index] = QtText(CatalogueItem(item).unit);
    }
    for (int item = AnalogItemCount + 1; item <= 20; ++item) {
        const StatusWords& words = FlagWords[static_cast<std::size_t>(item - AnalogItemCount - 1)];
        readout.valueTexts[static_cast<std::size_t>(item - 1)] =
            QString::fromLatin1(frame.Value(item) == 1.0 ? words.whenOne : words.otherwise);
    }
    readout.valueTexts[20] = QString::number(static_cast<long long>(std::round(frame.Value(21))));
    readout.valueTexts[21] = ModeText(frame.Value(22));
    return readout;
}

}  // namespace kelma::ui
