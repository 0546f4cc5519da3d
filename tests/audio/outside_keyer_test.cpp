// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Lines keyed by Debian's ebook2cw rather than by our own generator: a decoder fitted to its
// own keying would fail on the air.

#include "outside_keyer.h"

#include "audio/recording_decoder.h"
#include "pass_channel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using kelma::audio::TranscribedLine;

// The callback holds a reference to the vector, so the vector is declared before the decoder and
// outlives it. Finish runs before the return, so a line reported only at the end of the input
// still lands in the result.
std::vector<TranscribedLine> Decode(const std::vector<float>& samples, int sampleRate) {
    std::vector<TranscribedLine> lines;
    kelma::audio::RecordingDecoder decoder(
        sampleRate, {}, [&](const TranscribedLine& line) { lines.push_back(line); });
    decoder.Put(samples);
    decoder.Finish();
    return lines;
}

struct OutsideCase {
    const char* name;
    std::optional<double> snrDb;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const OutsideCase& outside, std::ostream* out) {
    *out << outside.name;
}

class Ebook2cwKeying : public testing::TestWithParam<OutsideCase> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelma-keyer-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and the path is
        // kept only afterwards. Each test gets a directory of its own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_cache = pattern;
    }
    void TearDown() override { fs::remove_all(m_cache); }

    fs::path m_cache;
};

TEST_P(Ebook2cwKeying, ReadsEveryLineWhateverItsHeaderOrder) {
    // Each line sent as `VVV <line>`, as the satellite does, then three seconds of silence.
    const std::vector<std::string> sent = {
        "KELMA QX7KVN 5B 15 2C 7D 90 88 80 70 9 5 A 3 A",
        "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 C 3 A",
    };
    kelma::bench::KeyedRecording keyed;
    std::string error;
    if (!kelma::bench::KeyOutside(kelma::bench::OutsideKeyer::Ebook2cw, sent, 20, 700, m_cache, "",
                                  keyed, error)) {
        // The skip returns from the test body, so nothing below runs on an unfilled recording;
        // TearDown still removes the directory.
        GTEST_SKIP() << "no ebook2cw to key with: " << error;
    }
    kelma::bench::ChannelOptions channel;
    channel.seed = 3;
    // Empty stays empty for the clean case. At -6 dB the noise has about four times the tone's
    // power, as 10^0.6 is 3.98.
    channel.snrDb = GetParam().snrDb;
    const std::vector<float> heard =
        kelma::bench::ApplyChannel(keyed.samples, keyed.sampleRate, channel,
                                   kelma::bench::KeyDownPower(keyed.samples, keyed.sampleRate));

    std::vector<std::string> beaconLines;
    std::vector<std::string> otherLines;
    for (const TranscribedLine& line : Decode(heard, keyed.sampleRate)) {
        (line.beacon ? beaconLines : otherLines).push_back(line.text);
    }
    // Whole vectors are compared, so a lost, extra or reordered line fails. Two lines sent must
    // give two beacon lines and two separate VVV lines.
    EXPECT_EQ(beaconLines, sent);
    EXPECT_EQ(otherLines, (std::vector<std::string>{"VVV", "VVV"}));
}

INSTANTIATE_TEST_SUITE_P(CleanAndWeak, Ebook2cwKeying,
                         testing::Values(OutsideCase{"Clean", std::nullopt},
                                         OutsideCase{"MinusSixDb", -6.0}),
                         [](const testing::TestParamInfo<OutsideCase>& info) {
                             // Names must be unique and free of spaces and signs, hence
                             // MinusSixDb.
                             return std::string(info.param.name);
                         });

}  // namespace
