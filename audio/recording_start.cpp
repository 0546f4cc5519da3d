// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_start.h"

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sndfile.h>

namespace kelma::audio {

namespace {

struct Fields {
    int year, month, day, hour, minute, second, milliseconds;
};

std::optional<UnixMilliseconds> MomentOf(const Fields& f) {
    using namespace std::chrono;
    const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)},
                              day{static_cast<unsigned>(f.day)}};
    // A leap second (:60) has no place in a count of milliseconds since 1970.
    if (!date.ok() || f.hour > 23 || f.minute > 59 || f.second > 59) {
        return std::nullopt;
    }
    const auto moment = sys_days{date} + hours{f.hour} + minutes{f.minute} + seconds{f.second} +
                        milliseconds{f.milliseconds};
    return duration_cast<milliseconds>(moment.time_since_epoch()).count();
}

int Number(const std::ssub_match& digits) {
    return digits.matched ? std::stoi(digits.str()) : 0;
}

/// The fraction's first three digits as milliseconds; further digits are cut, not rounded,
/// so that a stamp never moves into the next second.
int Milliseconds(const std::ssub_match& fraction) {
    const std::string digits = (fraction.str() + "000").substr(0, 3);
    return std::stoi(digits);
}

/// Groups 1 to 6: the date's and the time's fields, 7 the fraction's digits.
std::optional<UnixMilliseconds> MomentOf(const std::smatch& match) {
    return MomentOf({Number(match[1]), Number(match[2]), Number(match[3]), Number(match[4]),
                     Number(match[5]), Number(match[6]), Milliseconds(match[7])});
}

std::optional<UnixMilliseconds> Search(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return std::nullopt;
    }
    return MomentOf(match);
}

std::optional<UnixMilliseconds> BroadcastStamp(SNDFILE* file) {
    SF_BROADCAST_INFO info{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &info, sizeof info) != SF_TRUE) {
        return std::nullopt;
    }
    const std::string date(info.origination_date, strnlen(info.origination_date, 10));
    const std::string time(info.origination_time, strnlen(info.origination_time, 8));
    // The date's fields are parted by any of - _ : . or a blank, the time's likewise.
    static const std::regex Pattern(
        R"(^(\d{4})[-_:. ](\d{2})[-_:. ](\d{2}) (\d{2})[-_:. ](\d{2})[-_:. ](\d{2})()$)");
    return Search(date + ' ' + time, Pattern);
}

/// Whether the file is a WAV, FLAC or Ogg one, the containers that carry such dates. An MP3
/// is never handed to libsndfile: its MPEG reader prints warnings of its own on opening.
bool MayCarryDate(const std::string& path) {
    std::array<char, 4> magic{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(magic.data(), magic.size())) {
        return false;
    }
    const std::string_view head(magic.data(), magic.size());
    return head == "RIFF" || head == "RF64" || head == "fLaC" || head == "OggS";
}

}  // namespace

std::optional<UnixMilliseconds> ParseUtcText(std::string_view text) {
    static const std::regex Pattern(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?Z$)");
    return Search(std::string(text), Pattern);
}

std::optional<UnixMilliseconds> StampInFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    static const std::regex Separated(
        R"((\d{4})-(\d{2})-(\d{2})T(\d{2})[-:](\d{2})[-:](\d{2})(?:\.(\d{1,9}))?)");
    static const std::regex Basic(R"((\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})()Z?)");
    const std::optional<UnixMilliseconds> separated = Search(name, Separated);
    return separated ? separated : Search(name, Basic);
}

std::optional<UnixMilliseconds> StampInMetadata(const std::string& path) {
    if (!MayCarryDate(path)) {
        return std::nullopt;
    }
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                           sf_close);
    if (!file) {
        return std::nullopt;
    }
    if (const char* date = sf_get_string(file.get(), SF_STR_DATE)) {
        // A DATE that gives the day alone says nothing of when in it the pass was.
        static const std::regex Pattern(
            R"(^\s*(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?Z?\s*$)");
        if (const auto stamp = Search(date, Pattern)) {
            return stamp;
        }
    }
    return BroadcastStamp(file.get());
}

std::optional<UnixMilliseconds> RecordingStart(const std::string& path) {
    const std::optional<UnixMilliseconds> named = StampInFileName(path);
    return named ? named : StampInMetadata(path);
}

}  // namespace kelma::audio
