// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The signal-to-noise ratio the Audio window tells, measured on passes of known ratio: fed
// the tone directly, through the real decoder's tone tracker, and keyed by an outside keyer.

#include "audio/snr_meter.h"

#include "audio/recording_decoder.h"
#include "audio/waterfall_tap.h"
#include "outside_keyer.h"
#include "pass_channel.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using kelma::audio::SnrMeter;
using kelma::audio::WaterfallTap;
using kelma::bench::PassOptions;
using kelma::bench::PassSynthesizer;

/// Within this of the true ratio: what a station reading the window needs. Where the tone
/// stands well out of the noise the measure is closer; blocks at the edges of the keying,
/// half keyed, would read it lower.
constexpr double ToleranceDb = 1.5;
// Applies from 6 dB upwards, as SnrCase::Tolerance chooses.
constexpr double ClearToleranceDb = 0.75;

// The synthesizer tells its length first, so the buffer has its full size before Render fills it.
std::vector<float> Render(const PassOptions& options) {
    PassSynthesizer pass(options);
    std::vector<float> samples(static_cast<std::size_t>(pass.TotalSamples()));
    pass.Render(samples);
    return samples;
}

// Rate, pitch and drift stay at the defaults of PassOptions; tests that need others change them on
// the returned copy.
PassOptions Pass(std::optional<double> snrDb, double wpm, std::uint64_t seed) {
    PassOptions options;
    options.frameCount = 3;
    options.seed = seed;
    options.snrDb = snrDb;
    options.wpm = wpm;
    return options;
}

/// What the meter reads when told the tone as the tracker tells it, every 16 ms.
std::optional<double> MeasureAtKnownTone(std::span<const float> samples, int sampleRate,
                                         double toneHz) {
    SnrMeter meter;
    // Multiplied before the division to stay in whole numbers: 8000 * 16 / 1000 is 128 samples,
    // while 16 / 1000 alone would be 0.
    const std::size_t step = static_cast<std::size_t>(sampleRate) * 16 / 1000;
    for (std::size_t start = 0; start < samples.size(); start += step) {
        const std::size_t length = std::min(step, samples.size() - start);
        meter.PutSamples(samples.subspan(start, length), sampleRate);
        // The time is that of the end of the block just put, in seconds from the start: 0.016
        // after the first block at 8 kHz. The samples go in first, so the meter already has the
        // audio that the tone is told for.
        meter.PutTone(static_cast<double>(start + length) / sampleRate, toneHz, true);
    }
    return meter.SnrDb();
}

/// What the decoder's tap reads, over the whole pass and in its last row.
struct TapReading {
    std::optional<double> whole;
    std::optional<double> lastRow;
};

// Nobody tells the decoder the pitch here; its own tracker has to find the tone, and the tap
// listens as its observer. `reading` and `tap` are declared before the decoder and so outlive it,
// which the captured reference and the observer pointer need.
TapReading MeasureThroughDecoder(std::span<const float> samples, int sampleRate) {
    TapReading reading;
    // Rows without a ratio are passed over, so `lastRow` keeps the last ratio told, even if rows
    // without one follow it.
    WaterfallTap tap(10, {[&](const kelma::audio::SpectrumRow& row) {
                              if (row.snrDb) {
                                  reading.lastRow = row.snrDb;
                              }
                          },
                          {},
                          {},
                          {}});
    kelma::audio::DecoderOptions options;
    options.observer = &tap;
    kelma::audio::RecordingDecoder decoder(sampleRate, options,
                                           [](const kelma::audio::TranscribedLine&) {});
    // A tenth of a second at a time, as a sound card hands it over.
    const auto block = static_cast<std::size_t>(sampleRate / 10);
    for (std::size_t start = 0; start < samples.size(); start += block) {
        decoder.Put(samples.subspan(start, std::min(block, samples.size() - start)));
    }
    // The whole-pass ratio is read only after Finish, when the decoder has been given everything.
    decoder.Finish();
    reading.whole = tap.SnrDb();
    return reading;
}

struct SnrCase {
    double snrDb;
    double wpm;

    // The bound belongs to the closer tolerance: 6 dB must be met within 0.75 dB, 3 dB within 1.5
    // dB.
    double Tolerance() const { return snrDb >= 6 ? ClearToleranceDb : ToleranceDb; }
};

class KnownSnr : public testing::TestWithParam<SnrCase> {};

// Tests the meter alone: it is given the exact pitch of the synthesized pass, so an error here
// cannot come from tone tracking.
TEST_P(KnownSnr, MeasuredAtTheToneAsTheTrueRatio) {
    const PassOptions options = Pass(GetParam().snrDb, GetParam().wpm, 7);
    const std::vector<float> samples = Render(options);
    const std::optional<double> measured =
        MeasureAtKnownTone(samples, options.sampleRate, options.pitchHz);
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(*measured, GetParam().snrDb, GetParam().Tolerance());
}

// The same ratios with the tracker in between, on a pass of another seed and at a pitch of 930 Hz,
// which only the synthesizer is told. Both the whole-pass ratio and the last row's must hold.
TEST_P(KnownSnr, MeasuredThroughTheDecodersTrackerAsTheTrueRatio) {
    PassOptions options = Pass(GetParam().snrDb, GetParam().wpm, 11);
    options.pitchHz = 930;
    const std::vector<float> samples = Render(options);
    const TapReading reading = MeasureThroughDecoder(samples, options.sampleRate);
    ASSERT_TRUE(reading.whole.has_value());
    EXPECT_NEAR(*reading.whole, GetParam().snrDb, GetParam().Tolerance());
    ASSERT_TRUE(reading.lastRow.has_value()) << "the rows tell it as the pass goes";
    EXPECT_NEAR(*reading.lastRow, GetParam().snrDb, GetParam().Tolerance());
}

INSTANTIATE_TEST_SUITE_P(ZeroToThirtyDb, KnownSnr,
                         testing::Values(SnrCase{0, 20}, SnrCase{3, 20}, SnrCase{6, 20},
                                         SnrCase{10, 20}, SnrCase{15, 20}, SnrCase{20, 20},
                                         SnrCase{30, 20}, SnrCase{3, 35}, SnrCase{20, 35},
                                         SnrCase{25, 45}, SnrCase{10, 12}),
                         [](const testing::TestParamInfo<SnrCase>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores.
                             // SnrCase{25, 45} becomes Snr25DbAt45Wpm; as fractions are cut off,
                             // 3.5 dB at 20 wpm would clash with 3 dB, and a minus sign would not
                             // be accepted.
                             return "Snr" + std::to_string(static_cast<int>(info.param.snrDb)) +
                                    "DbAt" + std::to_string(static_cast<int>(info.param.wpm)) +
                                    "Wpm";
                         });

// At 40 Hz per second the tone soon leaves any fixed pitch, so this goes through the decoder and
// not through MeasureAtKnownTone, which tells one pitch throughout. The wider tolerance is used
// although 12 dB is above the 6 dB bound.
TEST(SnrMeter, DriftingToneFollowedByTheTrackerIsMeasuredAsTheTrueRatio) {
    PassOptions options = Pass(12, 20, 5);
    options.driftHzPerSecond = 40;
    const std::vector<float> samples = Render(options);
    const std::optional<double> measured = MeasureThroughDecoder(samples, options.sampleRate).whole;
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(*measured, 12, ToleranceDb);
}

// Without keying the answer must be no ratio at all, not a low number. Each input lasts 10 s
// (80,000 samples at 8 kHz) and is tried both with a tone claimed at 700 Hz and through the
// decoder's own tracker.
TEST(SnrMeter, NoRatioWithoutAKeyedTone) {
    struct Case {
        const char* name;
        std::vector<float> samples;
    };
    // A fixed seed, so that the noise does not change from run to run.
    std::mt19937_64 random(3);
    std::normal_distribution<float> normal(0.0F, 0.1F);
    std::vector<float> noise(80'000);
    std::generate(noise.begin(), noise.end(), [&] { return normal(random); });
    const std::vector<Case> cases = {
        {"noise alone", noise},
        {"digital silence", std::vector<float>(80'000, 0.0F)},
        {"a steady level", std::vector<float>(80'000, 0.25F)},
    };
    for (const Case& one : cases) {
        EXPECT_FALSE(MeasureAtKnownTone(one.samples, 8000, 700).has_value()) << one.name;
        EXPECT_FALSE(MeasureThroughDecoder(one.samples, 8000).whole.has_value()) << one.name;
    }
}

TEST(SnrMeter, RecentRatioIsThatOfTheLastSeconds) {
    // A pass that grows weaker or stronger: the last seconds tell what is heard now.
    const std::vector<float> strong = Render(Pass(25, 20, 2));
    const std::vector<float> weak = Render(Pass(5, 20, 4));
    struct Case {
        const std::vector<float>& before;
        const std::vector<float>& after;
        double afterDb;
    };
    // Both orders are needed: a meter that held on to the first part, or to the stronger one,
    // would fail in at least one of them.
    for (const Case& one : {Case{strong, weak, 5}, Case{weak, strong, 25}}) {
        std::vector<float> both = one.before;
        both.insert(both.end(), one.after.begin(), one.after.end());
        SnrMeter meter;
        meter.PutSamples(both, 8000);
        // All samples go in at once and the tone is told a single time, at the end. The 700 Hz has
        // to agree with the default pitch of PassOptions, which Pass leaves alone.
        meter.PutTone(static_cast<double>(both.size()) / 8000, 700, true);
        // The window is exactly the second part's length in seconds, so nothing of the first part
        // belongs in the ratio.
        const std::optional<double> recent =
            meter.SnrDb(static_cast<double>(one.after.size()) / 8000);
        ASSERT_TRUE(recent.has_value()) << one.afterDb;
        EXPECT_NEAR(*recent, one.afterDb, ToleranceDb);
    }
}

TEST(SnrMeter, LinesKeyedByEbook2cwAreMeasuredAsTheTrueRatio) {
    // mkdtemp writes the folder's real name over the Xs, so the pattern must be a writable string;
    // it is the folder's path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelma-snr-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path cache = pattern;
    kelma::bench::KeyedRecording keyed;
    std::string error;
    const bool keyedOutside =
        kelma::bench::KeyOutside(kelma::bench::OutsideKeyer::Ebook2cw,
                                 {"KELMA QX7KVN 5B 15 2C 7D 90 88 80 70 9 5 A 3 A",
                                  "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 C 3 A"},
                                 20, 700, cache, "", keyed, error);
    // GTEST_SKIP returns from the test, so the folder has to be removed before it. A system
    // without ebook2cw skips this test and does not fail it.
    if (!keyedOutside) {
        std::filesystem::remove_all(cache);
        GTEST_SKIP() << "no ebook2cw to key with: " << error;
    }
    // The lines are keyed once and then heard at three ratios with one noise seed, so the cases
    // differ in nothing but the ratio asked for.
    for (const double snrDb : {0.0, 10.0, 25.0}) {
        kelma::bench::ChannelOptions channel;
        channel.seed = 9;
        channel.snrDb = snrDb;
        const std::vector<float> heard =
            kelma::bench::ApplyChannel(keyed.samples, keyed.sampleRate, channel,
                                       kelma::bench::KeyDownPower(keyed.samples, keyed.sampleRate));
        const std::optional<double> measured = MeasureThroughDecoder(heard, keyed.sampleRate).whole;
        ASSERT_TRUE(measured.has_value()) << snrDb;
        EXPECT_NEAR(*measured, snrDb, ToleranceDb) << snrDb;
    }
    std::filesystem::remove_all(cache);
}

}  // namespace
