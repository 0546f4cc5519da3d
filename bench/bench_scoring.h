// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/transcribed_line.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kelma::bench {

class PassSynthesizer;
struct KeyedRecording;

struct ConfidenceBand {
    const char* name;
    double below;
};

/// How sure the decoder said it was of a frame, in the bands the reliability table shows.
inline constexpr std::array<ConfidenceBand, 4> ConfidenceBands{{
    {"< 0.5", 0.5},
    {"0.5 - 0.9", 0.9},
    {"0.9 - 0.99", 0.99},
    {">= 0.99", 2},
}};

/// The decoding of recordings scored against the truth, summed over as many as were added.
struct Outcome {
    std::size_t payloadChars = 0;
    std::size_t charErrors = 0;
    int frames = 0;  ///< keyed
    int framesRight = 0;
    int nameFirstFrames = 0;  ///< keyed `KELMA QX7KVN ...`
    int nameFirstRight = 0;
    int falseFrames = 0;  ///< beacon lines read where none was keyed
    int heardLines = 0;   ///< lines of any kind read
    int beaconLines = 0;
    int nonHexPayloads = 0;  ///< beacon lines whose payload holds a character that is no hex digit
    std::array<int, ConfidenceBands.size()> bandFrames{};  ///< beacon lines read, by confidence
    std::array<int, ConfidenceBands.size()> bandRight{};
    double audioSeconds = 0;
    double cpuSeconds = 0;

    void Add(const Outcome& other);
    double CharErrorRate() const;  ///< percent
    double FramesRightPercent() const;
};

/// The CPU time of the calling thread, s.
double ThreadSeconds();

/// Scores `lines` against the keyed `truth`: the first beacon line read from 1.5 s before a
/// line's start to 1.5 s before the next one's is that line's frame; the rest are false.
Outcome Score(const std::vector<audio::TranscribedLine>& lines,
              const std::vector<std::string>& truth, const std::vector<double>& starts);

/// Decodes `samples`, keyed as `truth` says, on this thread and scores them.
Outcome MeasureSamples(std::span<const float> samples, const KeyedRecording& truth);

/// Decodes a synthetic pass block by block as it is rendered, and scores it.
Outcome MeasurePass(PassSynthesizer& pass);

}  // namespace kelma::bench
