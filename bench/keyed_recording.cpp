// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "keyed_recording.h"

#include "audio/recording_reader.h"
#include "pass_channel.h"
#include "testsignals/cw_generator.h"

#include <algorithm>
#include <memory>

namespace kelma::bench {

namespace {

/// Pauses between lines are seconds long; the word gaps of a slow hand stay under one.
constexpr double LinePauseSeconds = 1.5;

}  // namespace

// Follows the keying block by block and notes a start where a keyed block follows a long enough
// silence. With a pause of 1.5 s, a word gap of 0.4 s starts nothing and a line gap of 2.5 s does.
// Times are those of block starts, so they are good to about 10 ms, and a last partial block is
// not looked at.
std::vector<double> TransmissionStarts(std::span<const float> clean, int sampleRate,
                                       double pauseSeconds) {
    // Keyed down where a 10 ms block holds a tenth of the key-down power or more.
    const double threshold = 0.1 * KeyDownPower(clean, sampleRate);
    // At 8,000 Hz this is 80 samples. The lower bound of 1 keeps the loop moving at rates under
    // 100 Hz.
    const std::size_t block = std::max(1, sampleRate / 100);
    std::vector<double> starts;
    double silentSince = 0;
    bool keyed = false;
    for (std::size_t start = 0; start + block <= clean.size(); start += block) {
        double sum = 0;
        for (std::size_t index = start; index < start + block; ++index) {
            sum += static_cast<double>(clean[index]) * clean[index];
        }
        const double time = static_cast<double>(start) / sampleRate;
        const bool down = sum / static_cast<double>(block) > threshold;
        // The first keying counts however soon it comes, as no silence has been timed before it.
        if (down && !keyed && (starts.empty() || time - silentSince >= pauseSeconds)) {
            starts.push_back(time);
        }
        if (!down && keyed) {
            silentSince = time;
        }
        keyed = down;
    }
    return starts;
}

// Measures each run of equal blocks and tests it when the state flips, so the run that lasts to
// the end is not tested. At 20 words per minute a dot is 60 ms, and a 10 ms dropout inside a dash
// falls under the 30 ms limit and counts.
int KeyingGlitches(std::span<const float> clean, int sampleRate, double dotSeconds) {
    const double threshold = 0.1 * KeyDownPower(clean, sampleRate);
    // Blocks of 2.5 ms, finer than in TransmissionStarts, so that short dropouts show.
    const std::size_t block = std::max(1, sampleRate / 400);
    const double blockSeconds = static_cast<double>(block) / sampleRate;
    int glitches = 0;
    bool keyed = false;
    bool seenKeying = false;
    double runSeconds = 0;
    for (std::size_t start = 0; start + block <= clean.size(); start += block) {
        double sum = 0;
        for (std::size_t index = start; index < start + block; ++index) {
            sum += static_cast<double>(clean[index]) * clean[index];
        }
        const bool down = sum / static_cast<double>(block) > threshold;
        if (down != keyed) {
            // The silence before the first keying is no gap of it.
            glitches += seenKeying && runSeconds < dotSeconds / 2;
            seenKeying = seenKeying || down;
            keyed = down;
            runSeconds = 0;
        }
        // Added after the reset, so the block that flips the state counts towards the new run.
        runSeconds += blockSeconds;
    }
    return glitches;
}

// `recording` is overwritten as soon as the file opens, so after a false return it may hold
// samples that do not match `lines`.
bool ReadKeyedRecording(const std::string& path, const std::vector<std::string>& lines,
                        KeyedRecording& recording, std::string& error) {
    const std::unique_ptr<audio::RecordingReader> reader = audio::OpenRecordingReader(path, error);
    if (!reader) {
        return false;
    }
    const auto channels = static_cast<std::size_t>(std::max(1, reader->Channels()));
    recording = KeyedRecording{};
    recording.sampleRate = reader->SampleRate();
    recording.lines = lines;
    std::vector<float> interleaved(16384 * channels);
    while (const std::int64_t frames = reader->Read(interleaved)) {
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (std::size_t channel = 0; channel < channels; ++channel) {
                sum += interleaved[static_cast<std::size_t>(frame) * channels + channel];
            }
            // Channels are averaged, not summed, so the mix stays in range: 0.4 and 0.2 give 0.3.
            recording.samples.push_back(sum / static_cast<float>(channels));
        }
    }
    // The loop ends on a zero count, so a failed read is told from the end of the file only here.
    if (!reader->Error().empty()) {
        error = reader->Error();
        return false;
    }
    recording.lineStarts =
        TransmissionStarts(recording.samples, recording.sampleRate, LinePauseSeconds);
    // Starts and lines are paired by index, so one missing or extra transmission would shift every
    // line after it.
    if (recording.lineStarts.size() != lines.size()) {
        error = path + " holds " + std::to_string(recording.lineStarts.size()) +
                " transmissions, not " + std::to_string(lines.size());
        return false;
    }
    return true;
}

// The starts are found by loudness, so `pass` must be free of noise; KeyClean drops the SNR for
// this.
KeyedRecording RenderKeyedRecording(PassSynthesizer& pass) {
    KeyedRecording recording;
    recording.sampleRate = pass.SampleRate();
    recording.lines = pass.Lines();
    recording.samples.resize(static_cast<std::size_t>(pass.TotalSamples()));
    std::span<float> rest(recording.samples);
    while (const std::size_t count = pass.Render(rest)) {
        rest = rest.subspan(count);
    }
    recording.lineStarts =
        TransmissionStarts(recording.samples, recording.sampleRate, LinePauseSeconds);
    return recording;
}

}  // namespace kelma::bench
