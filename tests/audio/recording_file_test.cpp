// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/recording_file.h"

#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kelma::audio::DecodeRecordingFile;
using kelma::audio::FileKind;
using kelma::audio::ProbeFile;
using kelma::audio::TranscribedLine;

/// A scratch folder of its own for each test, removed after it.
class RecordingFiles : public testing::Test {
  protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The names of parameterized tests contain slashes, as in Formats/EveryFormat; replaced by
        // dashes they make one folder name rather than nested ones. The process id keeps test
        // processes running side by side out of each other's folders.
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder =
            fs::temp_directory_path() / ("kelma4-audio-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directories(m_folder);
    }
    // GoogleTest runs this after a failed assertion too, so the folder goes either way.
    void TearDown() override { fs::remove_all(m_folder); }

    /// Writes a clean pass of two frames; returns its true lines.
    std::vector<std::string> WritePass(const fs::path& path, const std::string& format,
                                       int sampleRate = 8000) {
        kelma::bench::PassOptions options;
        options.frameCount = 2;
        options.seed = 41;
        options.sampleRate = sampleRate;
        kelma::bench::PassSynthesizer pass(options);
        // An empty string means the file was written. The check is not a fatal one because
        // ASSERT_EQ returns without a value and so cannot be used in a function that returns the
        // lines.
        EXPECT_EQ(kelma::bench::WriteRecording(path.string(), pass, format), "");
        return pass.Lines();
    }

    // Decodes with default options and keeps only the texts. A given `error` is overwritten, with
    // an empty string on success; without one the reason is dropped, so a caller that omits it
    // sees a failure only through the texts.
    static std::vector<std::string> Texts(const fs::path& path, std::string* error = nullptr) {
        std::vector<std::string> texts;
        const auto result = DecodeRecordingFile(
            path.string(), {}, [&](const TranscribedLine& line) { texts.push_back(line.text); });
        if (error != nullptr) {
            *error = result.error;
        }
        return texts;
    }

    fs::path m_folder;
};

// Takes the parameter through WithParamInterface because RecordingFiles is a testing::Test
// already; TestWithParam would bring in a second one.
class EveryFormat : public RecordingFiles, public testing::WithParamInterface<const char*> {};

TEST_P(EveryFormat, DecodesTheSameFrames) {
    // The format doubles as the extension, which gives names such as pass.wav8 that are no usual
    // ones for a recording.
    const fs::path path = m_folder / (std::string("pass.") + GetParam());
    // Opus and MP3 keep to their own rates; 16 kHz is one of them.
    const auto truth = WritePass(path, GetParam(), 16000);

    EXPECT_EQ(ProbeFile(path.string()), FileKind::Recording);
    std::string error;
    // The text must match exactly for the lossy formats as well.
    EXPECT_EQ(Texts(path, &error), truth);
    EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         testing::Values("wav8", "wav16", "wav24", "wav32", "wavfloat", "flac",
                                         "ogg", "opus", "mp3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(RecordingFiles, MixesStereoToMono) {
    // A stereo file made by libsndfile from the same pass on both channels.
    const fs::path mono = m_folder / "mono.wav";
    const auto truth = WritePass(mono, "wav16");
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* in = sf_open(mono.c_str(), SFM_READ, &info);
    ASSERT_NE(in, nullptr);
    // Sized by frames, which is enough only because the file is mono: sf_read_float counts single
    // samples.
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_read_float(in, samples.data(), info.frames);
    sf_close(in);
    std::vector<float> both;
    for (const float sample : samples) {
        // Channels are interleaved, left and right of one moment side by side.
        both.push_back(sample);
        both.push_back(sample);
    }
    SF_INFO stereoInfo{};
    stereoInfo.samplerate = info.samplerate;
    stereoInfo.channels = 2;
    stereoInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const fs::path stereo = m_folder / "stereo.wav";
    SNDFILE* out = sf_open(stereo.c_str(), SFM_WRITE, &stereoInfo);
    ASSERT_NE(out, nullptr);
    // This call counts frames, not samples, so info.frames covers the whole of `both`, which is
    // twice as long.
    sf_writef_float(out, both.data(), info.frames);
    // Closing completes the header and writes out what is buffered, so it has to come before the
    // decoding.
    sf_close(out);

    // With both channels alike the mix keeps the shape of the mono signal, so the same lines are
    // expected.
    EXPECT_EQ(Texts(stereo), truth);
}

TEST_F(RecordingFiles, BadRecordingsGiveTheReasonAsData) {
    const fs::path good = m_folder / "good.wav";
    WritePass(good, "wav16");
    const auto bytes = fs::file_size(good);

    struct BadCase {
        const char* name;
        // Gets the path of a copy and the size of the good file, which only the truncation needs.
        void (*spoil)(const fs::path&, std::uintmax_t);
    };
    const std::vector<BadCase> cases = {
        {"corrupt header",
         [](const fs::path& path, std::uintmax_t) {
             // Opened for reading and writing together, since writing alone would empty the file.
             // The 16 bytes from offset 8 replace the WAVE mark and the start of the fmt chunk but
             // leave RIFF in front.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(8);
             file.write("JUNKJUNKJUNKJUNK", 16);
         }},
        {"truncated data",
         [](const fs::path& path, std::uintmax_t size) { fs::resize_file(path, size / 2); }},
        {"unsupported coding",
         [](const fs::path& path, std::uintmax_t) {
             // The format tag of the fmt chunk, 1 for PCM, made one libsndfile cannot decode.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(20);
             // Two bytes, low byte first, as WAV stores its numbers.
             const char tag[2] = {'\x55', '\x00'};
             file.write(tag, 2);
         }},
    };
    for (const BadCase& bad : cases) {
        const fs::path path = m_folder / (std::string(bad.name) + ".wav");
        // Each case spoils its own copy, so the damage does not add up.
        fs::copy_file(good, path);
        bad.spoil(path, bytes);

        // Still a recording despite the damage, so the user gets the reason from decoding instead
        // of seeing the file treated as text.
        EXPECT_EQ(ProbeFile(path.string()), FileKind::Recording) << bad.name;
        std::string error;
        const auto texts = Texts(path, &error);
        EXPECT_NE(error, "") << bad.name;
        // Holds for the truncated file too, although half of its data is still there.
        EXPECT_TRUE(texts.empty()) << bad.name;
    }
    std::string error;
    Texts(m_folder / "missing.wav", &error);
    EXPECT_NE(error, "");
}

// A float recording can hold values no sound card gives: each counts as silence or as full
// scale, and the rest of the recording decodes as if it were not there.
TEST_F(RecordingFiles, SampleThatIsNoSoundLeavesTheRestAsItWas) {
    // Stored as float, since integer samples could hold neither NaN nor anything beyond full
    // scale.
    const fs::path clean = m_folder / "clean.wav";
    const auto truth = WritePass(clean, "wavfloat");
    SF_INFO info{};
    SNDFILE* in = sf_open(clean.c_str(), SFM_READ, &info);
    ASSERT_NE(in, nullptr);
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_read_float(in, samples.data(), info.frames);
    sf_close(in);
    // Settles that the untouched file decodes fully, so a difference further down comes from the
    // one odd sample.
    ASSERT_EQ(Texts(clean), truth);

    struct OddSample {
        const char* name;
        float value;
    };
    const std::vector<OddSample> cases = {
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"plus infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"fifty times full scale", 50.0f},
        {"minus fifty times full scale", -50.0f},
    };
    for (const OddSample& odd : cases) {
        // In the middle of the first line, while it keys.
        std::vector<float> spoilt = samples;
        // Ten seconds in, sample 80,000 at 8000 Hz; in a mono file the frame number is also the
        // index.
        const std::size_t at = static_cast<std::size_t>(10.0 * info.samplerate);
        spoilt[at] = odd.value;
        const fs::path path = m_folder / "odd.wav";
        // A copy, because sf_open takes a pointer it may write through and `info` is needed again
        // for the next case.
        SF_INFO format = info;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &format);
        ASSERT_NE(out, nullptr);
        sf_write_float(out, spoilt.data(), static_cast<sf_count_t>(spoilt.size()));
        sf_close(out);

        // libsndfile hands the value on as it is.
        SF_INFO backInfo{};
        SNDFILE* back = sf_open(path.c_str(), SFM_READ, &backInfo);
        ASSERT_NE(back, nullptr);
        std::vector<float> read(spoilt.size());
        ASSERT_EQ(sf_read_float(back, read.data(), static_cast<sf_count_t>(read.size())),
                  static_cast<sf_count_t>(read.size()));
        sf_close(back);
        // NaN is unequal even to itself, so it is checked by kind; the other values are compared
        // directly below.
        EXPECT_EQ(std::isnan(read[at]), std::isnan(odd.value)) << odd.name;
        if (!std::isnan(odd.value)) {
            EXPECT_EQ(read[at], odd.value) << odd.name;
        }

        std::string error;
        EXPECT_EQ(Texts(path, &error), truth) << odd.name;
        EXPECT_EQ(error, "") << odd.name;
    }
}

TEST_F(RecordingFiles, TextLogIsNotARecording) {
    const std::string line = "QX7KVN KELMA 7C 41 12 13 8C 90 8A 84 9 5 A 3 A\r\n";
    std::string utf16le = "\xFF\xFE";  // also how an MPEG frame may begin
    for (const char c : line) {
        // Each ASCII character becomes its byte followed by a zero byte, which is UTF-16 with the
        // low byte first, as the mark in front says.
        utf16le += c;
        utf16le += '\0';
    }
    // The same line plain, with a UTF-8 mark and as UTF-16.
    for (const std::string& content : {line, "\xEF\xBB\xBF" + line, utf16le}) {
        const fs::path log = m_folder / "pass.wav";  // the name does not decide
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // file before ProbeFile reads it. Opening it also empties what the previous round left.
        std::ofstream(log, std::ios::binary) << content;
        EXPECT_EQ(ProbeFile(log.string()), FileKind::Text) << content.substr(0, 2);
    }
}

}  // namespace
