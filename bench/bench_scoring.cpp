// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "bench_scoring.h"

#include "audio/recording_decoder.h"
#include "decoder/beacon_line.h"
#include "keyed_recording.h"
#include "testsignals/cw_generator.h"

#include <algorithm>
#include <ctime>
#include <functional>

namespace kelma::bench {

namespace {

// Turns sent and heard text alike into the form that is compared, so differences that
// NormaliseBeaconLine removes cost nothing. The widening goes char by char without decoding UTF-8,
// which suits ASCII text.
std::u16string Payload(const std::string& line) {
    return NormaliseBeaconLine(std::u16string(line.begin(), line.end()));
}

// Levenshtein distance kept in one row: before pass i, row[j] is the cost of turning the first i-1
// characters of a into the first j of b. "AB" against "AC" goes from 0 1 2 through 1 0 1 to 2 1 1,
// giving 1. With b empty the result is a's length, so a line that was not heard costs all its
// characters.
std::size_t EditDistance(const std::u16string& a, const std::u16string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, because the next column needs the previous pass's value
            // as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The bounds must ascend and the last must lie above any confidence passed in, as nothing else
// ends the walk. A confidence equal to a bound falls into the next band.
std::size_t BandOf(double confidence) {
    std::size_t band = 0;
    while (confidence >= ConfidenceBands[band].below) {
        ++band;
    }
    return band;
}

/// Decodes what `next` fills blocks with, timing the decoder alone.
Outcome Decode(int sampleRate, const std::function<std::size_t(std::span<float>)>& next,
               std::vector<audio::TranscribedLine>& lines) {
    Outcome outcome;
    std::int64_t samples = 0;
    audio::RecordingDecoder decoder(
        sampleRate, {}, [&](const audio::TranscribedLine& line) { lines.push_back(line); });
    std::vector<float> block(4096);
    // A count of 0 ends the recording; the last block may be shorter than 4096.
    while (const std::size_t count = next(block)) {
        const double before = ThreadSeconds();
        decoder.Put(std::span<const float>(block.data(), count));
        outcome.cpuSeconds += ThreadSeconds() - before;
        samples += static_cast<std::int64_t>(count);
    }
    // Finishing counts as decoder time too, and it must come before the lines are scored.
    const double before = ThreadSeconds();
    decoder.Finish();
    outcome.cpuSeconds += ThreadSeconds() - before;
    outcome.audioSeconds = static_cast<double>(samples) / sampleRate;
    return outcome;
}

}  // namespace

// Sums raw counts, not rates, so that the percentages weigh recordings by size: 1 error in 10
// characters plus 0 in 90 gives 1 %, not 5 %.
void Outcome::Add(const Outcome& other) {
    payloadChars += other.payloadChars;
    charErrors += other.charErrors;
    frames += other.frames;
    framesRight += other.framesRight;
    nameFirstFrames += other.nameFirstFrames;
    nameFirstRight += other.nameFirstRight;
    falseFrames += other.falseFrames;
    heardLines += other.heardLines;
    beaconLines += other.beaconLines;
    nonHexPayloads += other.nonHexPayloads;
    for (std::size_t band = 0; band < ConfidenceBands.size(); ++band) {
        bandFrames[band] += other.bandFrames[band];
        bandRight[band] += other.bandRight[band];
    }
    audioSeconds += other.audioSeconds;
    cpuSeconds += other.cpuSeconds;
}

// Can exceed 100, since false frames add errors but no sent characters.
double Outcome::CharErrorRate() const {
    return payloadChars == 0
               ? 0
               : 100.0 * static_cast<double>(charErrors) / static_cast<double>(payloadChars);
}

double Outcome::FramesRightPercent() const {
    return frames == 0 ? 0 : 100.0 * framesRight / frames;
}

// CPU time of the calling thread alone: waiting is left out, and so is work done on other threads.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Pairs each sent line with the first unused beacon line in its time window, then tallies all
// heard lines. `starts` needs an entry for every line of `truth`, in ascending order.
Outcome Score(const std::vector<audio::TranscribedLine>& lines,
              const std::vector<std::string>& truth, const std::vector<double>& starts) {
    Outcome outcome;
    outcome.heardLines = static_cast<int>(lines.size());
    std::vector<bool> used(lines.size(), false);
    std::vector<bool> right(lines.size(), false);
    for (std::size_t index = 0; index < truth.size(); ++index) {
        const std::u16string expected = Payload(truth[index]);
        const double start = starts[index];
        const double end = index + 1 < truth.size() ? starts[index + 1] : 1e300;
        std::u16string got;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // The window opens and closes 1.5 s early, so a line may be stamped slightly before
            // its true start. With starts at 10 and 40 s, the first line takes stamps between 8.5
            // and 38.5.
            if (!used[k] && lines[k].beacon && lines[k].startSeconds > start - 1.5 &&
                lines[k].startSeconds < end - 1.5) {
                used[k] = true;
                got = Payload(lines[k].text);
                right[k] = got.size() == PayloadLength &&
                           DecodeBeaconLine(got) == DecodeBeaconLine(expected);
                if (truth[index].starts_with("KELMA")) {
                    outcome.nameFirstRight += right[k];
                }
                break;
            }
        }
        outcome.payloadChars += expected.size();
        outcome.charErrors += EditDistance(expected, got);
        ++outcome.frames;
        outcome.nameFirstFrames += truth[index].starts_with("KELMA");
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].beacon) {
            continue;
        }
        ++outcome.beaconLines;
        const std::u16string payload = Payload(lines[k].text);
        outcome.nonHexPayloads += !std::all_of(payload.begin(), payload.end(), IsHexDigit);
        const std::size_t band = BandOf(lines[k].PayloadConfidence());
        ++outcome.bandFrames[band];
        outcome.bandRight[band] += right[k];
        outcome.framesRight += right[k];
        // A beacon line left unpaired, such as a second one in the same window, is charged as a
        // whole payload of errors. It has also lowered its confidence band's share of right frames
        // above.
        if (!used[k]) {
            ++outcome.falseFrames;
            outcome.charErrors += PayloadLength;
        }
    }
    return outcome;
}

Outcome MeasureSamples(std::span<const float> samples, const KeyedRecording& truth) {
    std::vector<audio::TranscribedLine> lines;
    Outcome timing = Decode(
        truth.sampleRate,
        [&samples](std::span<float> block) {
            // Shrinks the by-value span on each call: 10000 samples come out as 4096, 4096, 1808
            // and then 0, which stops Decode.
            const std::size_t count = std::min(block.size(), samples.size());
            std::copy_n(samples.begin(), count, block.begin());
            samples = samples.subspan(count);
            return count;
        },
        lines);
    Outcome outcome = Score(lines, truth.lines, truth.lineStarts);
    outcome.audioSeconds = timing.audioSeconds;
    outcome.cpuSeconds = timing.cpuSeconds;
    return outcome;
}

Outcome MeasurePass(PassSynthesizer& pass) {
    std::vector<audio::TranscribedLine> lines;
    Outcome timing = Decode(
        pass.SampleRate(), [&pass](std::span<float> block) { return pass.Render(block); }, lines);
    // The truth is read only after Decode has drawn the pass to its end. Score leaves the two
    // times at their defaults, so they are copied over from the decoding run.
    Outcome outcome = Score(lines, pass.Lines(), pass.LineStarts());
    outcome.audioSeconds = timing.audioSeconds;
    outcome.cpuSeconds = timing.cpuSeconds;
    return outcome;
}

}  // namespace kelma::bench
