// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "utc_text.h"

#include <chrono>

namespace kelma {

namespace {

// Splits a millisecond count into a calendar date and the time within that day, then appends each
// part as digits of fixed width. AppendDigits fills its field from the right, so 7 in width 3
// gives 007.
void AppendDigits(std::string& out, long long value, int width) {
    const std::size_t end = out.size() + static_cast<std::size_t>(width);
    out.resize(end);
    for (std::size_t at = end; at-- > end - static_cast<std::size_t>(width);) {
        out[at] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

void AppendUtcText(std::string& out, std::int64_t unixMilliseconds) {
    using namespace std::chrono;
    const sys_time<milliseconds> moment{milliseconds{unixMilliseconds}};
    // Rounds down even before 1970: -1 falls on 1969-12-31 with 86399999 ms into the day, where
    // rounding towards zero would leave a negative time.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const int yearNumber = static_cast<int>(date.year());
    if (yearNumber < 0 || yearNumber > 9999) {
        return;
    }
    const long long inDay = (moment - day).count();
    constexpr long long MsPerSecond = 1000;
    constexpr long long MsPerMinute = 60 * MsPerSecond;
    constexpr long long MsPerHour = 60 * MsPerMinute;
    AppendDigits(out, yearNumber, 4);
    out.push_back('-');
    AppendDigits(out, static_cast<unsigned>(date.month()), 2);
    out.push_back('-');
    AppendDigits(out, static_cast<unsigned>(date.day()), 2);
    out.push_back('T');
    // Each remainder drops the larger units: 3723004 ms gives hour 1, then 123004 gives minute 2,
    // 3004 gives second 3 and 4 is left, written 01:02:03.004.
    AppendDigits(out, inDay / MsPerHour, 2);
    out.push_back(':');
    AppendDigits(out, inDay % MsPerHour / MsPerMinute, 2);
    out.push_back(':');
    AppendDigits(out, inDay % MsPerMinute / MsPerSecond, 2);
    out.push_back('.');
    AppendDigits(out, inDay % MsPerSecond, 3);
    out.push_back('Z');
}

}  // namespace kelma
