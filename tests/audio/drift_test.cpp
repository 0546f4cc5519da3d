// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/morse_code.h"
#include "audio/recording_decoder.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using kelma::audio::RecordingDecoder;
using kelma::audio::TranscribedLine;

// Checks that RecordingDecoder still reads Morse whose pitch moves while it is sent. Each case
// synthesizes a noisy recording together with the lines keyed in it, one through KeyedOnPitch and
// one through the bench's PassSynthesizer. The test then feeds the samples in blocks and compares
// the decoded lines with the keyed ones.
constexpr int Rate = 8000;
constexpr double SnrDb = 6;

struct Recording {
    std::vector<std::string> lines;
    std::vector<float> samples;
};

/// `lines` keyed at 20 wpm on a tone whose pitch at each second `pitchAt` gives, in noise
/// of `SnrDb`, as the generator measures it.
Recording KeyedOnPitch(std::vector<std::string> lines,
                       const std::function<double(double)>& pitchAt) {
    // A dot lasts 1.2 s divided by the speed in words per minute: 0.06 s here, so a dash and a
    // letter gap take 0.18 s and a word gap 0.42 s.
    const double unit = 1.2 / 20;
    std::vector<std::pair<double, double>> keyDowns;
    double time = 1.5;
    for (const std::string& line : lines) {
        bool firstInWord = true;
        for (const char letter : line) {
            if (letter == ' ') {
                time += 7 * unit;
                firstInWord = true;
                continue;
            }
            // The space has already added the full seven units, so a word's first letter adds no
            // gap of its own; otherwise word gaps would grow to ten.
            time += firstInWord ? 0 : 3 * unit;
            firstInWord = false;
            const std::string_view elements = kelma::audio::MorseElements(letter);
            for (std::size_t index = 0; index < elements.size(); ++index) {
                time += index > 0 ? unit : 0;
                const double length = (elements[index] == '-' ? 3 : 1) * unit;
                keyDowns.emplace_back(time, time + length);
                time += length;
            }
        }
        time += 2.5;
    }
    Recording recording{std::move(lines),
                        std::vector<float>(static_cast<std::size_t>((time + 1.5) * Rate))};
    const double amplitude = 0.3;
    // The ratio counts noise within 2,500 Hz, while the samples carry it up to 4,000 Hz, hence the
    // factor 1.6. At 6 dB, sigma is 0.3 * sqrt(0.5 * 0.251 * 1.6), about 0.134.
    const double sigma =
        amplitude * std::sqrt(0.5 * std::pow(10.0, -SnrDb / 10) * (Rate / 2.0) / 2500);
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise;
    double phase = 0;
    std::size_t key = 0;
    for (std::size_t index = 0; index < recording.samples.size(); ++index) {
        const double seconds = static_cast<double>(index) / Rate;
        // The key-downs are in time order, so the index only moves forward.
        while (key < keyDowns.size() && keyDowns[key].second < seconds) {
            ++key;
        }
        const bool down = key < keyDowns.size() && seconds >= keyDowns[key].first;
        // Phase is summed sample by sample because the pitch changes: sin(2 * pi * f(t) * t) would
        // add t times the slope to the frequency, 6,750 Hz off at 45 s and 150 Hz/s. It also runs
        // on while the key is up.
        phase =
            std::fmod(phase + 2 * std::numbers::pi * pitchAt(seconds) / Rate, 2 * std::numbers::pi);
        recording.samples[index] =
            static_cast<float>((down ? amplitude * std::sin(phase) : 0.0) + sigma * noise(random));
    }
    return recording;
}

/// Without Doppler correction, a UHF beacon's tone swings through the pass's closest
/// approach as a hyperbolic tangent: here by 1 kHz either side of 1,500 Hz, at most
/// 150 Hz/s, in the middle of the second of three lines.
Recording ThroughClosestApproach() {
    const double swingHz = 1000;
    const double fastestHzPerSecond = 150;
    const double approachSeconds = 45;
    // The slope at the approach is swing times fastest / swing, so 150 Hz/s downwards. Ten seconds
    // later tanh(1.5) is 0.905 and the pitch is about 595 Hz.
    return KeyedOnPitch(kelma::bench::RandomBeaconLines(3, 61), [=](double seconds) {
        return 1500 -
               swingHz * std::tanh((seconds - approachSeconds) * fastestHzPerSecond / swingHz);
    });
}

/// A steady drift of 100 Hz/s, turned back at the edges of the generator's span.
Recording SteadyDrift() {
    kelma::bench::PassOptions options;
    options.frameCount = 3;
    options.seed = 62;
    options.snrDb = SnrDb;
    options.pitchHz = 900;
    options.driftHzPerSecond = 100;
    kelma::bench::PassSynthesizer pass(options);
    Recording recording{pass.Lines(),
                        std::vector<float>(static_cast<std::size_t>(pass.TotalSamples()))};
    pass.Render(recording.samples);
    return recording;
}

struct DriftCase {
    const char* name;
    // A function rather than a finished recording, so that the samples are synthesized only when
    // the case runs.
    Recording (*record)();
};

void PrintTo(const DriftCase& row, std::ostream* out) {
    *out << row.name;
}

class DriftingTone : public testing::TestWithParam<DriftCase> {};

TEST_P(DriftingTone, IsFollowedThroughEveryLine) {
    const Recording recording = GetParam().record();
    std::vector<std::string> texts;
    RecordingDecoder decoder(Rate, {},
                             [&](const TranscribedLine& line) { texts.push_back(line.text); });
    // The last block is usually shorter than 4,096 samples; subspan must not reach past the end.
    for (std::size_t start = 0; start < recording.samples.size(); start += 4096) {
        decoder.Put(
            std::span<const float>(recording.samples)
                .subspan(start, std::min<std::size_t>(4096, recording.samples.size() - start)));
    }
    decoder.Finish();
    // Whole lists are compared, so a missing, split or extra line fails just as a wrong letter
    // does.
    EXPECT_EQ(texts, recording.lines);
}

INSTANTIATE_TEST_SUITE_P(Doppler, DriftingTone,
                         testing::Values(DriftCase{"SteadyHundredHzPerSecond", SteadyDrift},
                                         DriftCase{"ClosestApproach", ThroughClosestApproach}),
                         [](const testing::TestParamInfo<DriftCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
