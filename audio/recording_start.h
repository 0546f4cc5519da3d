// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelma::audio {

/// A moment as milliseconds since 1970-01-01T00:00:00Z.
using UnixMilliseconds = std::int64_t;

/// An ISO 8601 UTC date and time as a user types it: 2026-03-01T12:00:00Z, with an optional
/// fraction of the second (.250); none for anything else, a time zone other than Z included.
std::optional<UnixMilliseconds> ParseUtcText(std::string_view text);

/// The stamp a ground-station network puts in a recording's name, taken as UTC:
/// ..._2026-03-01T12-00-00.ogg (colons or dashes between the time's fields) or
/// ...20260301T120000Z.wav; none when the name's last part holds no valid one.
std::optional<UnixMilliseconds> StampInFileName(std::string_view path);

/// When the recording began by its own metadata: a Vorbis or FLAC DATE comment that gives a
/// time of day, or a WAV bext origination date and time; none when it has neither.
std::optional<UnixMilliseconds> StampInMetadata(const std::string& path);

/// Where a recording's start comes from: the stamp in its name, else its metadata.
std::optional<UnixMilliseconds> RecordingStart(const std::string& path);

}  // namespace kelma::audio
