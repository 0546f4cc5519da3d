// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// What the decoder tells a listener who pinned the tone: nothing while keying is heard near
// it, where keying is heard instead once a while has passed without, and once it is back.

#include "audio/recording_decoder.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kelma::audio::DecoderObserver;
using kelma::audio::DecoderOptions;
using kelma::audio::PinnedToneMiss;
using kelma::audio::RecordingDecoder;

/// Keeps what the decoder tells of the pinned tone, with the second of the input it was told at.
struct PinnedToneLog final : DecoderObserver {
    struct Told {
        double seconds;
        std::optional<PinnedToneMiss> miss;
    };

    void OnWorkingSamples(std::span<const float> samples, int sampleRate) override {
        seconds += static_cast<double>(samples.size()) / sampleRate;
    }
    void OnTone(double /*seconds*/, double /*toneHz*/, bool /*acquired*/) override {}
    void OnSpeed(double /*wpm*/) override {}
    void OnPinnedToneMiss(const std::optional<PinnedToneMiss>& miss) override {
        told.push_back({seconds, miss});
    }

    double seconds = 0;
    std::vector<Told> told;
};

std::vector<PinnedToneLog::Told> Listen(const kelma::bench::PassOptions& options, double pinnedHz) {
    kelma::bench::PassSynthesizer pass(options);
    PinnedToneLog log;
    DecoderOptions decoderOptions;
    decoderOptions.toneHz = pinnedHz;
    decoderOptions.live = true;
    decoderOptions.observer = &log;
    RecordingDecoder decoder(pass.SampleRate(), decoderOptions, [](const auto&) {});
    std::vector<float> block(800);  // a tenth of a second, as a sound card hands it over
    while (const std::size_t count = pass.Render(block)) {
        decoder.Put(std::span<const float>(block.data(), count));
    }
    decoder.Finish();
    return log.told;
}

kelma::bench::PassOptions Pass(double pitchHz, double leadSeconds) {
    kelma::bench::PassOptions options;
    options.frameCount = 3;
    options.seed = 17;
    options.snrDb = 0;
    options.pitchHz = pitchHz;
    options.leadSeconds = leadSeconds;
    return options;
}

TEST(PinnedToneListening, KeyingElsewhereIsToldOnceAfterHalfAMinute) {
    const auto told = Listen(Pass(750, 1.5), 500);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GE(told[0].seconds, 30);
    EXPECT_LT(told[0].seconds, 35);
    ASSERT_TRUE(told[0].miss.has_value());
    EXPECT_EQ(told[0].miss->pinnedHz, 500);
    ASSERT_TRUE(told[0].miss->keyedHz.has_value());
    EXPECT_NEAR(*told[0].miss->keyedHz, 750, 0.5);
}

TEST(PinnedToneListening, NothingIsToldWhileThePinnedToneIsKeyed) {
    for (const double pinnedHz : {750.0, 730.0, 770.0}) {
        EXPECT_EQ(Listen(Pass(750, 1.5), pinnedHz).size(), 0u) << pinnedHz;
    }
}

// Before the pass and after it: nothing keyed anywhere, told as such; in between, the keying
// at the tone ends it.
TEST(PinnedToneListening, SilenceIsToldAndKeyingAtTheToneEndsIt) {
    const kelma::bench::PassOptions options = Pass(750, 45);
    const kelma::bench::PassSynthesizer pass(options);
    const double keyingEnds =
        static_cast<double>(pass.TotalSamples()) / pass.SampleRate() - options.leadSeconds;
    const auto told = Listen(options, 750);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_GE(told[0].seconds, 30);
    EXPECT_LT(told[0].seconds, 35);
    EXPECT_GT(told[1].seconds, 45);
    EXPECT_LT(told[1].seconds, 50);
    EXPECT_GE(told[2].seconds, keyingEnds + 30);
    EXPECT_LT(told[2].seconds, keyingEnds + 35);
    for (const std::size_t index : {0u, 2u}) {
        ASSERT_TRUE(told[index].miss.has_value()) << index;
        EXPECT_EQ(told[index].miss->pinnedHz, 750);
        EXPECT_FALSE(told[index].miss->keyedHz.has_value()) << index;
    }
    EXPECT_FALSE(told[1].miss.has_value());
}

}  // namespace
