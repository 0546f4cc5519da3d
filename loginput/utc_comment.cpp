// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "utc_comment.h"

#include <array>
#include <chrono>

namespace kelma {

namespace {

/// The stamp's fixed characters and where its numbers stand, as `AppendUtcText` writes it:
/// 2026-03-01T12:00:03.250Z.
constexpr std::u16string_view StampShape = u"0000-00-00T00:00:00.000Z";

struct Field {
    std::size_t at;
    std::size_t digits;
};
constexpr std::array<Field, 7> StampFields{
    {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}, {20, 3}}};

bool HasStampShape(std::u16string_view stamp) {
    for (std::size_t at = 0; at < StampShape.size(); ++at) {
        const bool digitWanted = StampShape[at] == u'0';
        const bool isDigit = stamp[at] >= u'0' && stamp[at] <= u'9';
        if (digitWanted ? !isDigit : stamp[at] != StampShape[at]) {
            return false;
        }
    }
    return true;
}

int NumberAt(std::u16string_view stamp, Field field) {
    int value = 0;
    for (std::size_t at = field.at; at < field.at + field.digits; ++at) {
        value = value * 10 + (stamp[at] - u'0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ReadUtcComment(std::u16string_view line) {
    if (line.size() != UtcCommentLength || !line.starts_with(UtcCommentPrefix)) {
        return std::nullopt;
    }
    const std::u16string_view stamp = line.substr(UtcCommentPrefix.size());
    if (!HasStampShape(stamp)) {
        return std::nullopt;
    }
    std::array<int, StampFields.size()> number{};
    for (std::size_t field = 0; field < StampFields.size(); ++field) {
        number[field] = NumberAt(stamp, StampFields[field]);
    }
    using namespace std::chrono;
    const year_month_day date{year{number[0]}, month{static_cast<unsigned>(number[1])},
                              day{static_cast<unsigned>(number[2])}};
    // No leap second: the program never writes one, and a comment with one is no comment.
    if (!date.ok() || number[3] > 23 || number[4] > 59 || number[5] > 59) {
        return std::nullopt;
    }
    const sys_time<milliseconds> moment = sys_days{date} + hours{number[3]} + minutes{number[4]} +
                                          seconds{number[5]} + milliseconds{number[6]};
    return moment.time_since_epoch().count();
}

}  // namespace kelma
