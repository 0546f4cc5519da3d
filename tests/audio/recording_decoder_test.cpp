// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/recording_decoder.h"

#include "decoder/beacon_line.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using kelma::audio::DecoderOptions;
using kelma::audio::RecordingDecoder;
using kelma::audio::TranscribedLine;
using kelma::bench::PassOptions;
using kelma::bench::PassSynthesizer;

// Feeds a fresh decoder the whole pass and returns the lines in the order the handler got them.
// Rendering uses the pass up, so a test that decodes twice builds two synthesizers; pass.Lines()
// can still be read afterwards. blockSize changes only how the audio is cut up, not what is fed.
std::vector<TranscribedLine> Decode(PassSynthesizer& pass, const DecoderOptions& options = {},
                                    std::size_t blockSize = 4096) {
    std::vector<TranscribedLine> lines;
    RecordingDecoder decoder(pass.SampleRate(), options,
                             [&](const TranscribedLine& line) { lines.push_back(line); });
    std::vector<float> block(blockSize);
    // Render returns the number of samples it wrote, and zero ends the loop. The last block may be
    // partly filled, so only `count` samples go on; the whole buffer would repeat the tail of the
    // block before.
    while (const std::size_t count = pass.Render(block)) {
        decoder.Put(std::span<const float>(block.data(), count));
    }
    // A line that the end of the audio completes comes out here, so this has to run before `lines`
    // is returned.
    decoder.Finish();
    return lines;
}

// Widens byte by byte, which is right for the ASCII that Morse lines consist of. Truth and reading
// both pass through here, so they are compared in the same normalised form.
std::u16string Payload(const std::string& line) {
    return kelma::NormaliseBeaconLine(std::u16string(line.begin(), line.end()));
}

/// Payload characters wrong against the truth, position by position; a frame that is
/// missing counts all of its characters, an invented one too.
std::size_t PayloadErrors(const std::vector<std::string>& truth,
                          const std::vector<TranscribedLine>& lines) {
    std::vector<std::u16string> decoded;
    // Only lines the decoder marked as beacons are scored; other text it reads adds no errors
    // here.
    for (const TranscribedLine& line : lines) {
        if (line.beacon) {
            decoded.push_back(Payload(line.text));
        }
    }
    std::size_t errors = 0;
    // Frames are paired by their order, not by likeness. If the second of three is missed, the
    // third reading is held against the second truth, and the third truth then counts as missing
    // in full.
    for (std::size_t index = 0; index < std::max(truth.size(), decoded.size()); ++index) {
        if (index >= truth.size() || index >= decoded.size()) {
            errors += kelma::PayloadLength;
            continue;
        }
        const std::u16string expected = Payload(truth[index]);
        for (std::size_t k = 0; k < kelma::PayloadLength; ++k) {
            // The length is tested first, so a short reading is not indexed past its end and each
            // character it lacks adds one. The truth has no such test: its payload must have the
            // full length.
            errors += k >= decoded[index].size() || decoded[index][k] != expected[k];
        }
    }
    return errors;
}

struct CleanCase {
    const char* name;
    double wpm;
    double pitchHz;
    int sampleRate;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by name instead of dumping
// its bytes.
void PrintTo(const CleanCase& row, std::ostream* out) {
    *out << row.name;
}

class CleanRecording : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanRecording, TranscribesEveryLineExactlyWithItsTime) {
    PassOptions options;
    options.frameCount = 2;
    options.seed = 11;
    options.wpm = GetParam().wpm;
    options.pitchHz = GetParam().pitchHz;
    options.sampleRate = GetParam().sampleRate;
    // The plain line goes in between the two beacons, so three lines are sent and index 1 is the
    // one that must come out unmarked.
    options.lines = kelma::bench::RandomBeaconLines(2, 11);
    options.lines.insert(options.lines.begin() + 1, "VVV VVV");
    PassSynthesizer pass(options);

    // The decoder is told the sample rate only; pitch and speed of the case are not passed on to
    // it.
    const auto lines = Decode(pass);

    // Fatal, because the loop below indexes the sent lines by the decoded count.
    ASSERT_EQ(lines.size(), pass.Lines().size());
    // Length of a dot in seconds: 0.06 at 20 wpm, 0.15 at 8 wpm. The start may be off by half of
    // that, 30 ms at 20 wpm.
    const double unit = 1.2 / options.wpm;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].text, pass.Lines()[index]);
        EXPECT_EQ(lines[index].beacon, index != 1) << lines[index].text;
        EXPECT_NEAR(lines[index].startSeconds, pass.LineStarts()[index], unit / 2);
        EXPECT_GT(lines[index].endSeconds, lines[index].startSeconds);
        // One confidence for each character of the text, blanks included.
        EXPECT_EQ(lines[index].confidence.size(), lines[index].text.size());
        EXPECT_GT(lines[index].LeastConfidence(), 0.9) << lines[index].text;
    }
}

// 8000 Hz is 20 samples to each one of the 400 Hz baseband, while 44100 Hz gives 110.25, so the
// last case covers a ratio that is not whole.
INSTANTIATE_TEST_SUITE_P(SpeedsPitchesAndRates, CleanRecording,
                         testing::Values(CleanCase{"Wpm20Tone700", 20, 700, 8000},
                                         CleanCase{"Wpm40Tone2400", 40, 2400, 8000},
                                         CleanCase{"Wpm8Tone350", 8, 350, 8000},
                                         CleanCase{"Wpm25At44100Hz", 25, 1000, 44100}),
                         [](const testing::TestParamInfo<CleanCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST(RecordingDecoder, GivesTheSameLinesWhateverTheBlockSize) {
    PassOptions options;
    options.frameCount = 1;
    options.seed = 5;
    options.snrDb = 0;
    // Two passes from equal options and seed, since the first decoding would leave nothing to
    // render for the second.
    PassSynthesizer tiny(options);
    PassSynthesizer large(options);

    const auto fromTiny = Decode(tiny, {}, 7);
    const auto fromLarge = Decode(large, {}, 65536);

    ASSERT_EQ(fromTiny.size(), fromLarge.size());
    for (std::size_t index = 0; index < fromTiny.size(); ++index) {
        EXPECT_EQ(fromTiny[index].text, fromLarge[index].text);
        // Compared exactly, without a tolerance: where a block ends must not even change the
        // rounding.
        EXPECT_EQ(fromTiny[index].confidence, fromLarge[index].confidence);
    }
}

struct HardCase {
    const char* name;
    PassOptions options;
    // What the decoder is told beforehand; empty braces leave it at its defaults.
    DecoderOptions pinned;
    /// Measured payload characters wrong out of 63, with margin.
    std::size_t mostErrors;
};

void PrintTo(const HardCase& row, std::ostream* out) {
    *out << row.name;
}

// Three frames give the 63 characters that the error bounds are counted in. The pitch of 900 Hz is
// also the tone given to the decoder in the pinned case, so the two have to change together.
PassOptions Hard(double snrDb, std::uint64_t seed) {
    PassOptions options;
    options.frameCount = 3;
    options.seed = seed;
    options.snrDb = snrDb;
    options.pitchHz = 900;
    return options;
}

class HardRecording : public testing::TestWithParam<HardCase> {};

TEST_P(HardRecording, StaysUnderItsErrorBound) {
    PassSynthesizer pass(GetParam().options);
    const auto lines = Decode(pass, GetParam().pinned);
    // A missing or invented frame costs a whole payload, 21 characters. The bounds are all below
    // that, so besides limiting wrong characters they demand exactly three beacon lines.
    EXPECT_LE(PayloadErrors(pass.Lines(), lines), GetParam().mostErrors);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, HardRecording,
    testing::Values(  // Measured 7: the last line reads its last four groups with one in the wrong
                      // place.
        HardCase{"WeakMachineSent", Hard(-6, 21), {}, 9},
        HardCase{"DriftInStepsAndFades",
                 [] {
                     // Called on the spot: the function builds the options inside the list,
                     // starting from the shared ones and changing what this case is about.
                     PassOptions options = Hard(0, 22);
                     options.driftHzPerSecond = 10;
                     options.driftInSteps = true;
                     options.fadeDepthDb = 10;
                     return options;
                 }(),
                 {},
                 4},
        HardCase{"HandSent",
                 [] {
                     PassOptions options = Hard(-4, 23);
                     options.jitter = 0.2;
                     return options;
                 }(),
                 {},
                 3},
        HardCase{"CarrierSeventyHertzAway",
                 [] {
                     PassOptions options = Hard(-6, 24);
                     // Puts the carrier at 970 Hz beside the keyed tone at 900 Hz.
                     options.carrierOffsetHz = 70;
                     options.carrierLevelDb = -6;
                     return options;
                 }(),
                 {},
                 3},
        HardCase{"PinnedToneAndSpeed", Hard(-8, 25), DecoderOptions{900.0, 20.0}, 3}),
    [](const testing::TestParamInfo<HardCase>& info) { return std::string(info.param.name); });

struct LiveCase {
    const char* name;
    double wpm;
    std::optional<double> snrDb;
    double jitter;
    /// Seconds of audio fed after a line's end by the time the line comes out, at most.
    double mostLateSeconds;
};

void PrintTo(const LiveCase& row, std::ostream* out) {
    *out << row.name;
}

class Listening : public testing::TestWithParam<LiveCase> {};

TEST_P(Listening, DeliversEachLineSoonAfterItEnds) {
    PassOptions options;
    options.frameCount = 3;
    options.seed = 41;
    options.wpm = GetParam().wpm;
    options.snrDb = GetParam().snrDb;
    options.jitter = GetParam().jitter;
    options.pitchHz = 800;
    options.leadSeconds = 6;  // the pass goes on after the last line
    PassSynthesizer pass(options);
    DecoderOptions live;
    live.live = true;

    std::vector<TranscribedLine> lines;
    std::vector<double> heardAt;
    double fedSeconds = 0;
    // The handler reads fedSeconds when it is called, and the loop raises it only after Put
    // returns. A line handed over during a Put is therefore stamped with the audio before that
    // block, a tenth of a second less.
    RecordingDecoder decoder(pass.SampleRate(), live, [&](const TranscribedLine& line) {
        lines.push_back(line);
        heardAt.push_back(fedSeconds);
    });
    // A sound card's blocks: a tenth of a second each.
    std::vector<float> block(static_cast<std::size_t>(pass.SampleRate() / 10));
    while (const std::size_t count = pass.Render(block)) {
        decoder.Put(std::span<const float>(block.data(), count));
        fedSeconds += static_cast<double>(count) / pass.SampleRate();
    }
    // Taken before Finish, so that a line which only Finish brings out shows as a difference. The
    // six seconds after the last line exceed the largest delay allowed, 4.5, which leaves that
    // line time to come out by itself.
    const std::size_t beforeFinish = lines.size();
    decoder.Finish();

    ASSERT_EQ(lines.size(), pass.Lines().size());
    EXPECT_EQ(beforeFinish, lines.size()) << "the last line waited for the end of the audio";
    for (std::size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].text, pass.Lines()[index]);
        // A whole dot of tolerance, 48 ms at 25 wpm, twice what the clean recordings are allowed.
        EXPECT_NEAR(lines[index].startSeconds, pass.LineStarts()[index], 1.2 / options.wpm);
        EXPECT_LE(heardAt[index] - lines[index].endSeconds, GetParam().mostLateSeconds)
            << "line " << index;
    }
}

// The bounds are in seconds and do not grow in step with the dot: 3.5 s is about 58 dots at 20
// wpm, 4.5 s is 30 dots at 8 wpm.
INSTANTIATE_TEST_SUITE_P(SpeedsAndKeying, Listening,
                         testing::Values(LiveCase{"Wpm20Clean", 20, std::nullopt, 0, 3.5},
                                         LiveCase{"Wpm8Clean", 8, std::nullopt, 0, 4.5},
                                         LiveCase{"Wpm25HandSentNoisy", 25, 0.0, 0.2, 3.5}),
                         [](const testing::TestParamInfo<LiveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RecordingDecoder, InventsNoFrameFromNoise) {
    for (const bool live : {false, true}) {
        for (const bool carrier : {false, true}) {
            PassOptions options;
            // No frames, so shortestSeconds below alone gives the pass its length.
            options.frameCount = 0;
            options.seed = 31;
            options.snrDb = 0;
            // A minute of each: audio_bench's ten hours are where the rate of false frames
            // is measured.
            options.shortestSeconds = 60;
            if (carrier) {
                options.carrierOffsetHz = 70;
            }
            PassSynthesizer pass(options);
            DecoderOptions decoderOptions;
            decoderOptions.live = live;
            const auto lines = Decode(pass, decoderOptions);
            // Text read out of noise is tolerated as long as no line of it is marked as a beacon.
            EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                     [](const TranscribedLine& line) { return line.beacon; }))
                << "with carrier: " << carrier << ", listening: " << live;
        }
    }
}

// A level held with no keying is no Morse: a recording that is a constant (or steps to one
// and stays there), a sound card's offset, mains hum. None may be read as marks.
TEST(RecordingDecoder, RecordingThatEndsWithItsLastMarkEndsItsLastLine) {
    // The silence after the last mark is none at all or a fifth of a second, so the line has to be
    // ended by the end of the audio rather than by a long pause.
    for (const double silenceAfter : {0.0, 0.2}) {
        for (const bool live : {false, true}) {
            PassOptions options;
            options.frameCount = 2;
            options.seed = 60;
            options.snrDb = 6;
            options.leadSeconds = silenceAfter;
            PassSynthesizer pass(options);
            DecoderOptions decoderOptions;
            decoderOptions.live = live;
            const auto lines = Decode(pass, decoderOptions);
            // Fatal, because lines[1] is read next.
            ASSERT_EQ(lines.size(), 2u)
                << "silence after: " << silenceAfter << ", listening: " << live;
            EXPECT_EQ(lines[1].text, pass.Lines()[1]);
            EXPECT_TRUE(lines[1].beacon);
        }
    }
}

TEST(RecordingDecoder, SteadyCarrierUnderThePinnedToneIsNoKeying) {
    // Pinned on a carrier, the decoder hears nothing but key-down: no Morse, so no line.
    for (const bool noisy : {false, true}) {
        for (const bool live : {false, true}) {
            PassOptions options;
            options.frameCount = 0;
            options.seed = 31;
            if (noisy) {
                options.snrDb = 0;
            }
            options.shortestSeconds = 60;
            options.carrierOffsetHz = 70;
            PassSynthesizer pass(options);
            DecoderOptions decoderOptions;
            // Exactly the frequency of the carrier, which lies 70 Hz above the pitch.
            decoderOptions.toneHz = options.pitchHz + 70;
            decoderOptions.live = live;
            const auto lines = Decode(pass, decoderOptions);
            // GoogleTest evaluates the streamed message only when the check fails, which is when
            // there is a first line; lines[0] is not touched while the list is empty.
            EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the first '" << lines[0].text
                                       << "'; noise: " << noisy << ", listening: " << live;
        }
    }
}

TEST(RecordingDecoder, LevelWithoutKeyingGivesNoLine) {
    constexpr int Rate = 8000;
    constexpr double Seconds = 180;
    struct Level {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing; time and the noise
        // generator reach them as arguments.
        float (*at)(double seconds, std::mt19937& noise);
    };
    const std::vector<Level> cases = {
        {"constant", [](double, std::mt19937&) { return 0.5f; }},
        {"step to a constant",
         [](double seconds, std::mt19937&) { return seconds < 10 ? 0.0f : 0.5f; }},
        {"offset in noise",
         [](double, std::mt19937& noise) {
             return 0.2f + std::normal_distribution<float>(0, 0.01f)(noise);
         }},
        {"mains hum in noise",
         [](double seconds, std::mt19937& noise) {
             return static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 50 * seconds)) +
                    std::normal_distribution<float>(0, 0.01f)(noise);
         }},
    };
    for (const Level& level : cases) {
        for (const bool live : {false, true}) {
            std::vector<TranscribedLine> lines;
            DecoderOptions options;
            options.live = live;
            RecordingDecoder decoder(Rate, options,
                                     [&](const TranscribedLine& line) { lines.push_back(line); });
            // Seeded anew for each run, so listening and not listening get the same samples.
            std::mt19937 noise(7);
            std::vector<float> block(4000);
            // 180 s at 8000 Hz are 1,440,000 samples, exactly 360 blocks of 4000, so each block is
            // full when it is put.
            for (int start = 0; start < static_cast<int>(Seconds * Rate);
                 start += static_cast<int>(block.size())) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    // Time comes from the sample's place in the whole recording, which keeps the
                    // hum and the step continuous across blocks.
                    block[i] =
                        level.at(static_cast<double>(start + static_cast<int>(i)) / Rate, noise);
                }
                decoder.Put(block);
            }
            decoder.Finish();
            EXPECT_EQ(lines.size(), 0u) << level.name << ", listening: " << live
                                        << ", first: " << (lines.empty() ? "" : lines.front().text);
        }
    }
}

TEST(RecordingDecoder, KeyingOnAnOffsetDecodes) {
    PassOptions options;
    options.frameCount = 2;
    options.seed = 17;
    options.snrDb = 0;
    PassSynthesizer pass(options);
    const std::vector<std::string> truth = pass.Lines();
    std::vector<TranscribedLine> lines;
    RecordingDecoder decoder(pass.SampleRate(), {},
                             [&](const TranscribedLine& line) { lines.push_back(line); });
    std::vector<float> block(4096);
    while (const std::size_t count = pass.Render(block)) {
        for (std::size_t i = 0; i < count; ++i) {
            // Halved first, so that the offset leaves the signal in range: samples from -1 to 1
            // become -0.1 to 0.9. This change to each block is why the loop is written out here
            // instead of calling Decode.
            block[i] = block[i] * 0.5f + 0.4f;
        }
        decoder.Put(std::span<const float>(block.data(), count));
    }
    decoder.Finish();
    std::vector<std::string> texts;
    for (const TranscribedLine& line : lines) {
        texts.push_back(line.text);
    }
    // Comparing the whole lists checks number, order and text of the lines at once.
    EXPECT_EQ(texts, truth);
}

}  // namespace
