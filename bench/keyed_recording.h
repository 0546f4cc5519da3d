// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kelma::bench {

class PassSynthesizer;

/// A clean recording of keyed lines, from any keyer, with the truth about it.
struct KeyedRecording {
    std::vector<float> samples;
    int sampleRate = 8000;
    std::vector<std::string> lines;  ///< the beacon lines, without their preamble
    std::vector<double> lineStarts;  ///< seconds at which each line's keying begins
};

/// The seconds at which keying begins after at least `pauseSeconds` of silence, the first
/// keying included: in a recording of lines with long gaps, when each line begins.
std::vector<double> TransmissionStarts(std::span<const float> clean, int sampleRate,
                                       double pauseSeconds);

/// How often the keying of a clean recording holds a key-down or a key-up shorter than half
/// a dot of `dotSeconds`: none in a clean keying, and a dropout of the sound server each in
/// a capture.
int KeyingGlitches(std::span<const float> clean, int sampleRate, double dotSeconds);

/// Reads the recording at `path` as the keying of `lines`, each after a pause of a few
/// seconds; says in `error` why it cannot (unreadable, or not as many transmissions as
/// lines).
bool ReadKeyedRecording(const std::string& path, const std::vector<std::string>& lines,
                        KeyedRecording& recording, std::string& error);

/// The whole of a clean synthetic pass, in memory.
KeyedRecording RenderKeyedRecording(PassSynthesizer& pass);

}  // namespace kelma::bench
