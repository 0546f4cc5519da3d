// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Runs kelma4-decode on recordings, as a station's scripts would.

#include "support/program_run.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Program = KELMA_DECODE_PROGRAM;

using kelma::test::ProgramRun;
using kelma::test::ReadFile;

/// The records of a CSV output without the columns that tell where a frame came from (file,
/// line, time, utc, confidence): what must agree between a recording and its log.
std::vector<std::string> FrameColumns(const std::string& csv) {
    std::vector<std::string> records;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) {
            fields.push_back(cell);
        }
        std::string kept;
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (index != 0 && index != 1 && index != 2 && index != 3 && index != 6) {
                kept += fields[index] + ",";
            }
        }
        records.push_back(kept);
    }
    return records;
}

std::vector<std::string> Field(const std::string& csv, std::size_t column) {
    std::vector<std::string> values;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string cell;
        for (std::size_t index = 0; index <= column && std::getline(cells, cell, ','); ++index) {
        }
        values.push_back(cell);
    }
    return values;
}

/// The samples of a mono recording, through libsndfile.
std::vector<float> ReadSamples(const fs::path& path, SF_INFO& info) {
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    samples.resize(static_cast<std::size_t>(
        sf_read_float(file, samples.data(), static_cast<sf_count_t>(samples.size()))));
    sf_close(file);
    return samples;
}

/// Writes mono float samples as a float WAV, as a recording program may.
bool WriteFloatWav(const fs::path& path, const std::vector<float>& samples, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_write_float(file, samples.data(), count) == count;
    return sf_close(file) == 0 && written;
}

class RecordingProgram : public kelma::test::ProgramTest {
  protected:
    RecordingProgram() : ProgramTest(Program, "kelma4-cli-audio-") {}

    ProgramRun Run(const std::string& arguments) const { return RunIn(arguments, m_dir); }

    /// Writes a pass of `frames` frames keyed at `pitchHz` as `name` in `format`, and its true
    /// log as truth.log.
    void WritePass(const std::string& name, const std::string& format, int frames = 2,
                   double pitchHz = 900) const {
        kelma::bench::PassOptions options;
        options.frameCount = frames;
        options.seed = 61;
        options.snrDb = 0;
        options.pitchHz = pitchHz;
        kelma::bench::PassSynthesizer pass(options);
        ASSERT_EQ(kelma::bench::WriteRecording((m_dir / name).string(), pass, format), "");
        std::ofstream log(m_dir / "truth.log", std::ios::binary);
        for (const std::string& line : pass.Lines()) {
            log << line << "\r\n";
        }
    }
};

struct StartCase {
    const char* name;
    const char* arguments;
    const char* file;
    bool known;  ///< whether the frames carry 2026-03-01T12:00:00Z plus their time
    friend void PrintTo(const StartCase& testCase, std::ostream* out) { *out << testCase.name; }
};

/// The milliseconds after 2026-03-01T12:00:00Z that a utc field gives, or -1 when it is
/// some other day or hour.
long long MillisecondsAfterNoon(const std::string& utc) {
    const std::string noon = "2026-03-01T12:";
    if (utc.size() != 24 || utc.compare(0, noon.size(), noon) != 0 || utc.back() != 'Z') {
        return -1;
    }
    return std::stoll(utc.substr(14, 2)) * 60000 + std::stoll(utc.substr(17, 2)) * 1000 +
           std::stoll(utc.substr(20, 3));
}

class RecordingStartProgram : public RecordingProgram,
                              public testing::WithParamInterface<StartCase> {};

TEST_P(RecordingStartProgram, GivesEachFrameTheStartPlusItsTime) {
    const StartCase& c = GetParam();
    WritePass(c.file, "ogg");
    const ProgramRun run = Run(std::string(c.arguments) + " " + c.file);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> times = Field(run.out, 2);
    const std::vector<std::string> utcs = Field(run.out, 3);
    ASSERT_EQ(utcs.size(), 2u) << run.out;
    for (std::size_t k = 0; k < utcs.size(); ++k) {
        if (!c.known) {
            EXPECT_EQ(utcs[k], "");
            continue;
        }
        // The time column has two decimals; the utc column keeps the milliseconds.
        EXPECT_NEAR(static_cast<double>(MillisecondsAfterNoon(utcs[k])), std::stod(times[k]) * 1000,
                    5.0)
            << utcs[k] << " at " << times[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingStartProgram,
    testing::Values(StartCase{"GivenOnTheCommandLine", "--start 2026-03-01T12:00:00Z", "pass.ogg",
                              true},
                    StartCase{"StampInTheName", "", "sat_2026-03-01T12-00-00.ogg", true},
                    StartCase{"CommandLineBeforeName", "--start 2026-03-01T12:00:00Z",
                              "sat_2026-03-01T13-00-00.ogg", true},
                    StartCase{"Unknown", "", "pass.ogg", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingProgram, StartMustBeAUtcTime) {
    WritePass("pass.ogg", "ogg");
    const ProgramRun run = Run("--start 2026-03-01T12:00:00+01:00 pass.ogg");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("2026-03-01T12:00:00Z"), std::string::npos) << run.err;
}

TEST_F(RecordingProgram, LogHasNoUtcEvenWithAStart) {
    WritePass("pass.ogg", "ogg");
    const ProgramRun run = Run("--start 2026-03-01T12:00:00Z truth.log");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& utc : Field(run.out, 3)) {
        EXPECT_EQ(utc, "");
    }
    EXPECT_EQ(Field(run.out, 3).size(), 2u);
}

TEST_F(RecordingProgram, RecordingGivesTheFramesOfItsTrueLog) {
    WritePass("pass.ogg", "ogg");
    const ProgramRun fromAudio = Run("pass.ogg");
    const ProgramRun fromLog = Run("truth.log");

    EXPECT_EQ(fromAudio.status, 0) << fromAudio.err;
    EXPECT_EQ(fromAudio.err, "");
    EXPECT_EQ(fromAudio.out.substr(0, fromAudio.out.find('\n')),
              fromLog.out.substr(0, fromLog.out.find('\n')));
    EXPECT_EQ(FrameColumns(fromAudio.out), FrameColumns(fromLog.out));
    EXPECT_EQ(Field(fromAudio.out, 2).front(), "1.50");  // the generator's lead-in
    for (const std::string& confidence : Field(fromAudio.out, 6)) {
        EXPECT_EQ(confidence.size(), 5u) << confidence;  // 0.xxx or 1.000
    }
    for (const std::string& time : Field(fromLog.out, 2)) {
        EXPECT_EQ(time, "");
    }
}

TEST_F(RecordingProgram, TranscriptIsALogOfTheSameFrames) {
    WritePass("pass.wav", "wav16");
    const ProgramRun transcript = Run("--transcript pass.wav");
    EXPECT_EQ(transcript.status, 0);
    // The true log with LF line ends: one valid log line per transmission.
    std::string truth = ReadFile(m_dir / "truth.log");
    truth.erase(std::remove(truth.begin(), truth.end(), '\r'), truth.end());
    EXPECT_EQ(transcript.out, truth);
    std::ofstream(m_dir / "transcript.log", std::ios::binary) << transcript.out;

    EXPECT_EQ(FrameColumns(Run("transcript.log").out), FrameColumns(Run("pass.wav").out));
}

TEST_F(RecordingProgram, ContentNotNameTellsARecording) {
    WritePass("pass.log", "flac");                            // a recording with a log's name
    fs::copy_file(m_dir / "truth.log", m_dir / "truth.wav");  // and a log with a recording's

    EXPECT_EQ(FrameColumns(Run("pass.log").out), FrameColumns(Run("truth.wav").out));
    EXPECT_EQ(FrameColumns(Run("pass.log").out).size(), 2u);

    // Read as text, its bytes give no frame of the recording, and no times.
    const ProgramRun asText = Run("--input text pass.log");
    EXPECT_EQ(asText.status, 0);
    EXPECT_NE(FrameColumns(asText.out), FrameColumns(Run("pass.log").out));
    for (const std::string& time : Field(asText.out, 2)) {
        EXPECT_EQ(time, "");
    }

    const ProgramRun asAudio = Run("--input audio truth.wav");
    EXPECT_EQ(asAudio.status, 1);
    EXPECT_EQ(asAudio.err.rfind("kelma4-decode: cannot read 'truth.wav': ", 0), 0u) << asAudio.err;
}

// A recording is one input of the run like any other: its records keep their place among
// those of the logs however many jobs decode them, and a transcript copies the logs as
// they are.
TEST_F(RecordingProgram, RecordingKeepsItsPlaceAmongLogs) {
    WritePass("pass.wav", "wav16");
    const auto withoutHeader = [](const std::string& csv) {
        return csv.substr(csv.find('\n') + 1);
    };
    const std::string log = Run("truth.log").out;
    const std::string recording = Run("pass.wav").out;
    ASSERT_EQ(FrameColumns(recording).size(), 2u);
    for (const char* options : {"-j 1", "-j 4", "--rejects"}) {
        const ProgramRun run = Run(std::string(options) + " truth.log pass.wav truth.log");
        EXPECT_EQ(run.status, 0) << options << run.err;
        EXPECT_EQ(run.out, log + withoutHeader(recording) + withoutHeader(log)) << options;
    }

    const std::string transcript = Run("--transcript pass.wav").out;
    const ProgramRun mixed = Run("--transcript -j 4 truth.log pass.wav truth.log");
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    const std::string truth = ReadFile(m_dir / "truth.log");
    EXPECT_EQ(mixed.out, truth + transcript + truth);
}

TEST_F(RecordingProgram, UnreadableRecordingIsReportedAndTheOthersDecoded) {
    WritePass("pass.wav", "wav16");
    std::string broken = ReadFile(m_dir / "pass.wav");
    broken.replace(8, 8, "JUNKJUNK");
    std::ofstream(m_dir / "broken.wav", std::ios::binary) << broken;
    std::string truncated = ReadFile(m_dir / "pass.wav");
    std::ofstream(m_dir / "truncated.wav", std::ios::binary)
        << truncated.substr(0, truncated.size() / 3);

    const ProgramRun run = Run("broken.wav truncated.wav pass.wav");

    EXPECT_EQ(run.status, 1);
    std::istringstream errors(run.err);
    std::string first;
    std::string second;
    std::getline(errors, first);
    std::getline(errors, second);
    EXPECT_EQ(first.rfind("kelma4-decode: cannot read 'broken.wav': ", 0), 0u) << run.err;
    EXPECT_GT(first.size(), std::string("kelma4-decode: cannot read 'broken.wav': ").size());
    EXPECT_EQ(second.rfind("kelma4-decode: cannot read 'truncated.wav': truncated", 0), 0u)
        << run.err;
    EXPECT_EQ(FrameColumns(run.out), FrameColumns(Run("truth.log").out));
}

// A float recording can hold values no sound card gives; one of them costs the frames
// nothing.
TEST_F(RecordingProgram, SampleThatIsNoSoundCostsNoFrame) {
    WritePass("pass.wav", "wavfloat");
    SF_INFO info{};
    const std::vector<float> samples = ReadSamples(m_dir / "pass.wav", info);
    ASSERT_FALSE(samples.empty());
    const std::vector<std::string> truth = FrameColumns(Run("truth.log").out);
    ASSERT_EQ(truth.size(), 2u);
    for (const float odd :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 50.0f}) {
        std::vector<float> spoilt = samples;
        spoilt[static_cast<std::size_t>(10 * info.samplerate)] = odd;  // while the first line keys
        ASSERT_TRUE(WriteFloatWav(m_dir / "odd.wav", spoilt, info.samplerate));

        const ProgramRun run = Run("odd.wav");
        EXPECT_EQ(run.status, 0) << odd << run.err;
        EXPECT_EQ(run.err, "") << odd;
        EXPECT_EQ(FrameColumns(run.out), truth) << odd;
    }
}

// A level held for minutes with no keying is no Morse: not one line, not even a "T".
TEST_F(RecordingProgram, FreeTextThatLooksLikeAPayloadIsNoFrame) {
    // Twenty-one characters besides letters that look like the name: heard as free text.
    const std::string garbage = "QXTI TAH N KELN A 0: B0 4TE J";
    kelma::bench::PassOptions options;
    options.seed = 62;
    options.snrDb = 6;
    options.lines = {garbage, "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"};
    kelma::bench::PassSynthesizer pass(options);
    ASSERT_EQ(kelma::bench::WriteRecording((m_dir / "pass.wav").string(), pass, "wav16"), "");

    const ProgramRun transcript = Run("--transcript pass.wav");
    EXPECT_EQ(transcript.out.substr(0, transcript.out.find('\n')), garbage);
    const ProgramRun frames = Run("pass.wav");
    EXPECT_EQ(frames.status, 0) << frames.err;
    EXPECT_EQ(Field(frames.out, 5), std::vector<std::string>{"00B41E209088807095A3A"});
}

TEST_F(RecordingProgram, LevelWithoutKeyingGivesNoLine) {
    constexpr int Rate = 8000;
    std::vector<float> constant(static_cast<std::size_t>(180 * Rate), 0.5f);
    std::vector<float> step = constant;
    std::fill(step.begin(), step.begin() + 10 * Rate, 0.0f);
    ASSERT_TRUE(WriteFloatWav(m_dir / "constant.wav", constant, Rate));
    ASSERT_TRUE(WriteFloatWav(m_dir / "step.wav", step, Rate));

    for (const char* name : {"constant.wav", "step.wav"}) {
        const ProgramRun run = Run(std::string("--transcript ") + name);
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out, "") << name;
    }
}

// An MP3 cut short, as an interrupted copy leaves it, is told as a WAV cut short is, after
// the frames it still holds; the MP3 decoder's own warnings stay off standard error.
TEST_F(RecordingProgram, CutMp3IsReportedAfterItsFrames) {
    WritePass("pass.mp3", "mp3", 3);
    const ProgramRun whole = Run("pass.mp3");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    const std::vector<std::string> truth = FrameColumns(Run("truth.log").out);
    EXPECT_EQ(FrameColumns(whole.out), truth);

    const std::string bytes = ReadFile(m_dir / "pass.mp3");
    std::ofstream(m_dir / "cut.mp3", std::ios::binary) << bytes.substr(0, bytes.size() * 55 / 100);
    for (const char* options : {"", "-j 1 "}) {
        const ProgramRun run = Run(std::string(options) + "cut.mp3 truth.log");
        EXPECT_EQ(run.status, 1) << options;
        EXPECT_EQ(run.err,
                  "kelma4-decode: cannot read 'cut.mp3': truncated data (ends before its last "
                  "sample)\n")
            << options;
        // The first frame whole, then the log's.
        std::vector<std::string> expected = {truth.front()};
        expected.insert(expected.end(), truth.begin(), truth.end());
        EXPECT_EQ(FrameColumns(run.out), expected) << options;
    }
}

TEST_F(RecordingProgram, PinnedToneAndSpeed) {
    WritePass("pass.wav", "wav16");
    EXPECT_EQ(FrameColumns(Run("--tone 900 --wpm 20 pass.wav").out),
              FrameColumns(Run("truth.log").out));

    for (const char* bad : {"--wpm 100 pass.wav", "--tone x pass.wav", "--input video pass.wav"}) {
        const ProgramRun run = Run(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
    }
}

// A tone pinned where nothing is keyed gives nothing to read: the run says so, after the
// recording's records, and where the keying is if anywhere, on every path through the run.
TEST_F(RecordingProgram, PinnedToneWithoutKeyingIsTold) {
    WritePass("pass.wav", "wav16", 2, 750);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0, 0.05f);
    std::vector<float> hiss(60 * 8000);
    for (float& sample : hiss) {
        sample = noise(random);
    }
    ASSERT_TRUE(WriteFloatWav(m_dir / "hiss.wav", hiss, 8000));
    const std::string keyedElsewhere =
        "kelma4-decode: pass.wav: no keying near 500 Hz; the strongest keyed tone is at 750 Hz\n";
    const struct {
        const char* arguments;
        std::string err;
    } cases[] = {
        {"--tone 500 pass.wav", keyedElsewhere},
        {"--tone 500 -j 4 truth.log pass.wav", keyedElsewhere},
        {"--tone 500 --rejects pass.wav", keyedElsewhere},
        {"--tone 500 --transcript pass.wav", keyedElsewhere},
        {"--tone 500 hiss.wav", "kelma4-decode: hiss.wav: no keying near 500 Hz\n"},
        {"--tone 750 pass.wav", ""},
        {"--tone 740 pass.wav", ""},
        {"pass.wav", ""},
        {"hiss.wav", ""},
    };
    for (const auto& test : cases) {
        const ProgramRun run = Run(test.arguments);
        EXPECT_EQ(run.status, 0) << test.arguments;
        EXPECT_EQ(run.err, test.err) << test.arguments;
    }
}

}  // namespace
