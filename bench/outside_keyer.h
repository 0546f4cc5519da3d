// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "keyed_recording.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelma::bench {

/// CW generators of other authors, to measure the decoder on keying that is not our own.
enum class OutsideKeyer {
    Ebook2cw,  ///< Debian's ebook2cw, which writes an MP3
    Cw,        ///< unixcw's cw, which plays in real time to PulseAudio, captured with parec
};

const char* KeyerName(OutsideKeyer keyer);

/// Where keyed recordings are kept between runs: $XDG_CACHE_HOME/kelma4-bench, or
/// ~/.cache/kelma4-bench.
std::filesystem::path DefaultKeyerCache();

/// Keys each of `lines` as `VVV <line>` followed by 3 s of silence, at `wpm` and `toneHz`,
/// or takes the recording from `cache` when the same text was keyed so before. `cw` plays
/// into PulseAudio's default sink and is captured from `sinkMonitor`. Says in `error` why
/// there is no recording (the keyer missing, the sound server not running, ...).
bool KeyOutside(OutsideKeyer keyer, const std::vector<std::string>& lines, double wpm,
                double toneHz, const std::filesystem::path& cache, const std::string& sinkMonitor,
                KeyedRecording& recording, std::string& error);

}  // namespace kelma::bench
