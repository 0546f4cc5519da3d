// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// audio_bench: how well and how fast recordings are decoded, over SNR and the conditions of
// a pass, on lines keyed by our own generator and by two programs of other authors
// (ebook2cw, and unixcw's cw played into the test sound server: run it after
// `eval "$(tools/start-test-sound-server)"`). Keyings of the other programs are cached, so a
// second run does not key again. See --help for a quick run with fewer frames, generators
// or conditions, and --memory for the peak memory of one long recording.

#include "audio/recording_decoder.h"
#include "audio/recording_file.h"
#include "bench_scoring.h"
#include "decoder/beacon_line.h"
#include "keyed_recording.h"
#include "outside_keyer.h"
#include "pass_channel.h"
#include "testsignals/cw_generator.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kelma::audio::TranscribedLine;
using kelma::bench::ChannelOptions;
using kelma::bench::KeyedRecording;
using kelma::bench::Outcome;
using kelma::bench::PassOptions;

// Shared by our own keyer, the outside keyers and the glitch check in main, so all of them agree
// on the length of a dot: 1.2 / 20 = 0.06 s.
constexpr double Wpm = 20;
// The heading that main prints above the table spells this share out as a quarter, so the two must
// change together.
constexpr double NameFirstShare = 0.25;
/// The "hand" keyer is ours with each element and gap off by up to this share.
constexpr double HandJitter = 0.2;

/// One row of the tables: a channel, and whether each line gets a channel of its own (the
/// S-curve, so that every frame is keyed through a closest approach).
struct Point {
    // Printed as the first cell of the row; filtering uses `condition` instead, so this text can
    // carry the figures of the channel.
    std::string name;
    std::string condition;  ///< what --condition chooses it by
    ChannelOptions channel;
    // When set, `Heard` cuts the recording at its line starts and runs the channel once for each
    // piece.
    bool perLine = false;
};

// Builds the rows in a fixed order: clean, noise from high to low SNR, Rayleigh, dipole, drift,
// S-curve. The position in this list is the row's index in the result table and enters the seed of
// each job, so inserting a row changes the noise drawn for those after it.
std::vector<Point> Points(double snrHigh, double snrLow) {
    std::vector<Point> points{{"clean", "clean", {}, false}};
    // The small margin keeps the lowest level in the list if rounding leaves the counter a hair
    // under it. The default range of 6 to -14 dB in steps of 2 gives 11 rows; a high limit below
    // the low one gives none.
    for (double snr = snrHigh; snr >= snrLow - 1e-9; snr -= 2) {
        ChannelOptions channel;
        channel.snrDb = snr;
        char name[40];
        std::snprintf(name, sizeof name, "noise %+.0f dB", snr);
        points.push_back({name, "noise", channel, false});
    }
    // The SNR stays at 6 dB for all three rows, so only the speed of the fading differs between
    // them.
    for (const double spread : {0.1, 0.5, 1.0}) {
        ChannelOptions channel;
        channel.snrDb = 6;
        channel.rayleighSpreadHz = spread;
        char name[60];
        std::snprintf(name, sizeof name, "Rayleigh %.1f Hz, +6 dB mean", spread);
        points.push_back({name, "rayleigh", channel, false});
    }
    // The figures in the name of this row, and of the drift and S-curve rows below, are typed out
    // by hand; changing an option means changing its text as well.
    ChannelOptions dipole;
    dipole.snrDb = 10;
    dipole.dipoleNullDepthDb = 20;
    dipole.dipoleNullPeriodSeconds = 4;
    points.push_back({"dipole 20 dB nulls / 4 s, +10 dB", "dipole", dipole, false});
    ChannelOptions drift;
    drift.snrDb = 6;
    drift.driftHzPerSecond = 100;
    drift.driftSpanHz = 400;
    points.push_back({"drift 100 Hz/s (+-400 Hz), +6 dB", "drift", drift, false});
    ChannelOptions sCurve;
    sCurve.snrDb = 6;
    sCurve.sCurvePeakHzPerSecond = 150;
    sCurve.sCurveSwingHz = 400;
    // The only row with a channel for each line: one closest approach in a whole recording would
    // leave most of its lines with little drift.
    points.push_back({"S-curve 150 Hz/s peak (+-400 Hz), +6 dB", "scurve", sCurve, true});
    return points;
}

// One keyer, which is one column of the tables. `KeyParts` fills `parts` or sets `missing`; once
// `missing` is set, no jobs are made for the keyer and its cells read "skipped".
struct Generator {
    std::string name;
    int frames;         ///< per point
    int framesPerPart;  ///< lines keyed in one recording
    std::vector<KeyedRecording> parts;
    std::string missing;  ///< why there are no rows, when there are none
};

// Spreads the parts over nine tones from 750 to 1,350 Hz, 75 Hz apart, so the results do not hang
// on one pitch. Part 0 is at 750 Hz, part 8 at 1,350 Hz, and part 9 starts over at 750 Hz.
double ToneOfPart(int part) {
    return 750 + 75 * (part % 9);
}

// The last part takes what is left: 50 frames at 20 a part give 20, 20 and 10. `part` must lie
// below the part count of `KeyParts`, or the count here would fall to zero or less.
std::vector<std::string> LinesOfPart(const Generator& generator, int part) {
    const int count =
        std::min(generator.framesPerPart, generator.frames - part * generator.framesPerPart);
    // The seed comes from the part number alone and not from the keyer, so keyers with equal part
    // sizes ask for the same text, and a later run asks for it again.
    return kelma::bench::BeaconLines(count, 9000 + static_cast<std::uint64_t>(part),
                                     NameFirstShare);
}

// Keys one part without any noise setting of its own; the channel is put on later by `Heard`, so
// one keying serves all the rows. "ours" and "hand" differ in nothing but the jitter.
KeyedRecording OurPart(const Generator& generator, int part) {
    PassOptions options;
    options.lines = LinesOfPart(generator, part);
    options.seed = 9000 + static_cast<std::uint64_t>(part);
    options.wpm = Wpm;
    options.pitchHz = ToneOfPart(part);
    options.preamble = true;
    options.lineGapSeconds = 3;
    if (generator.name == "hand") {
        options.jitter = HandJitter;
    }
    kelma::bench::PassSynthesizer pass(options);
    return kelma::bench::RenderKeyedRecording(pass);
}

/// Keys every part of `generator`: ours and ebook2cw on all threads, cw one line after the
/// other as it plays.
void KeyParts(Generator& generator, const std::filesystem::path& cache, int threads) {
    // Rounded up, so a remainder gets a part of its own: 50 frames at 20 a part make 3 parts.
    const int partCount =
        (generator.frames + generator.framesPerPart - 1) / generator.framesPerPart;
    // Sized before the threads start, so each worker moves its recording into a slot that stays in
    // place, and the parts keep their order whichever finishes first.
    generator.parts.resize(static_cast<std::size_t>(partCount));
    std::mutex lock;
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter hands each part number to exactly one worker; a worker ends when it
        // draws a number past the last part.
        for (int part = next++; part < partCount; part = next++) {
            KeyedRecording recording;
            std::string error;
            bool keyed = true;
            if (generator.name == "ours" || generator.name == "hand") {
                recording = OurPart(generator, part);
            } else {
                const auto keyer = generator.name == "cw" ? kelma::bench::OutsideKeyer::Cw
                                                          : kelma::bench::OutsideKeyer::Ebook2cw;
                keyed = kelma::bench::KeyOutside(keyer, LinesOfPart(generator, part), Wpm,
                                                 ToneOfPart(part), cache, "kelma_test_sink.monitor",
                                                 recording, error);
            }
            // The line starts are where `Heard` cuts a recording, so a keying whose starts do not
            // match its lines one for one is turned down here rather than scored against the wrong
            // text.
            if (keyed && recording.lineStarts.size() != recording.lines.size()) {
                keyed = false;
                error = "the keying holds a different number of transmissions than lines";
            }
            const std::lock_guard<std::mutex> guard(lock);
            // The first failure to get the lock is the one reported. A single failed part rules
            // out the whole keyer, although the remaining parts are still keyed.
            if (!keyed && generator.missing.empty()) {
                generator.missing = error;
            }
            generator.parts[static_cast<std::size_t>(part)] = std::move(recording);
        }
    };
    std::vector<std::thread> workers;
    // Every cw part is given the same monitor source to record from, so two playing at once would
    // end up in each other's recordings.
    for (int worker = 0; worker < (generator.name == "cw" ? 1 : threads); ++worker) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

/// A part as heard through the point's channel; with `perLine`, each line through its own,
/// its closest approach somewhere in the line.
std::vector<float> Heard(const KeyedRecording& clean, const Point& point, std::uint64_t seed) {
    // Measured once on the clean recording and passed to each call of the channel, so that in the
    // per-line case every line is judged against the same signal power, not against that of its
    // own slice.
    const double power = kelma::bench::KeyDownPower(clean.samples, clean.sampleRate);
    ChannelOptions channel = point.channel;
    channel.seed = seed;
    if (!point.perLine) {
        return kelma::bench::ApplyChannel(clean.samples, clean.sampleRate, channel, power);
    }
    std::vector<float> heard;
    std::mt19937_64 random(seed);
    const double rate = clean.sampleRate;
    const double duration = static_cast<double>(clean.samples.size()) / rate;
    for (std::size_t line = 0; line < clean.lineStarts.size(); ++line) {
        // Cuts fall 1.5 s before a line starts, in the middle of the 3 s gap that our keyer
        // leaves. Each slice begins where the last one ended: with starts at 2 and 40 s, the first
        // runs from 0 to 38.5 s and the second from 38.5 s on. The line starts of the clean
        // recording therefore still hold for the joined result, provided the channel keeps the
        // length of a slice.
        const double from = line == 0 ? 0 : clean.lineStarts[line] - 1.5;
        const double to =
            line + 1 < clean.lineStarts.size() ? clean.lineStarts[line + 1] - 1.5 : duration;
        const auto first = static_cast<std::size_t>(from * rate);
        const auto last = std::min(clean.samples.size(), static_cast<std::size_t>(to * rate));
        // Leaves 3 s at the end of the slice out of the range for the closest approach, but keeps
        // at least 1 s of range for a very short line.
        const double keyedFor = std::max(1.0, to - clean.lineStarts[line] - 3);
        // Drawn before the closest approach from the same generator; swapping the two draws would
        // change every S-curve result for a given seed.
        channel.seed = random();
        // Counted from the start of the slice, not of the recording, and placed between 10 and 90
        // % of the keyed stretch. A line starting at 2 s in a slice from 0 to 38.5 s has 33.5 s of
        // it, so the approach falls between 5.35 and 32.15 s.
        channel.closestApproachSeconds =
            clean.lineStarts[line] - from +
            std::uniform_real_distribution<double>(0.1, 0.9)(random) * keyedFor;
        const std::vector<float> slice = kelma::bench::ApplyChannel(
            std::span<const float>(clean.samples).subspan(first, last - first), clean.sampleRate,
            channel, power);
        heard.insert(heard.end(), slice.begin(), slice.end());
    }
    return heard;
}

// Indices rather than pointers, as they address the result table and make up the seed too.
// `MeasureNoise` borrows the type: there `point` says whether a carrier is added, and `generator`
// is unused.
struct Job {
    std::size_t generator;
    std::size_t point;
    std::size_t part;
};

// Workers draw the next index from a shared counter, so a long job does not hold up the others.
// `run` is called from several threads at once and must lock whatever it shares; all jobs are done
// when this returns, so the caller can then read the results without a lock.
void RunJobs(const std::vector<Job>& jobs, int threads,
             const std::function<void(const Job&)>& run) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t index = next++; index < jobs.size(); index = next++) {
                run(jobs[index]);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

// `chosen` holds indices into `points`, and the second index of `table` is that same full-list
// index, not the position within `chosen`.
void PrintTable(const std::vector<Generator>& generators, const std::vector<Point>& points,
                const std::vector<std::size_t>& chosen,
                const std::vector<std::vector<Outcome>>& table) {
    std::printf("| condition |");
    for (const Generator& generator : generators) {
        std::printf(" %s (%d frames) |", generator.name.c_str(), generator.frames);
    }
    std::printf("\n|---|");
    for (std::size_t k = 0; k < generators.size(); ++k) {
        std::printf("---|");
    }
    std::printf("\n");
    for (const std::size_t p : chosen) {
        std::printf("| %s |", points[p].name.c_str());
        for (std::size_t g = 0; g < generators.size(); ++g) {
            const Outcome& o = table[g][p];
            if (!generators[g].missing.empty()) {
                std::printf(" skipped |");
            } else if (generators[g].name == "ours") {
                std::printf(" %.2f / %.1f / %.0fx |", o.CharErrorRate(), o.FramesRightPercent(),
                            o.audioSeconds / o.cpuSeconds);
            } else {
                std::printf(" %.2f / %.1f |", o.CharErrorRate(), o.FramesRightPercent());
            }
        }
        std::printf("\n");
    }
}

// Takes one total for each keyer, in the order of `generators`. A keyer that was skipped has an
// empty total and shows as zeros here.
void PrintReliability(const std::vector<Generator>& generators,
                      const std::vector<Outcome>& pooled) {
    std::printf(
        "\nConfidence of the frames read (PayloadConfidence), pooled over all points: frames / "
        "share right %%\n\n| confidence |");
    for (const Generator& generator : generators) {
        std::printf(" %s |", generator.name.c_str());
    }
    std::printf("\n|---|");
    for (std::size_t k = 0; k < generators.size(); ++k) {
        std::printf("---|");
    }
    std::printf("\n");
    for (std::size_t band = 0; band < kelma::bench::ConfidenceBands.size(); ++band) {
        std::printf("| %s |", kelma::bench::ConfidenceBands[band].name);
        for (const Outcome& o : pooled) {
            const int frames = o.bandFrames[band];
            // A band without frames has no share to give, and dividing by its count must be
            // avoided.
            if (frames == 0) {
                std::printf(" 0 / - |");
            } else {
                std::printf(" %d / %.1f |", frames, 100.0 * o.bandRight[band] / frames);
            }
        }
        std::printf("\n");
    }
    std::printf("\nFrames right, pooled, by the order of the header:");
    for (std::size_t g = 0; g < generators.size(); ++g) {
        const Outcome& o = pooled[g];
        // Only the name-first counts are stored, so those with the call sign first are the
        // difference: 180 right in all with 40 of them name first leaves 140.
        std::printf(" %s: call sign first %d of %d, name first %d of %d;",
                    generators[g].name.c_str(), o.framesRight - o.nameFirstRight,
                    o.frames - o.nameFirstFrames, o.nameFirstRight, o.nameFirstFrames);
    }
    std::printf("\nBeacon lines whose payload is not all hex digits:");
    for (std::size_t g = 0; g < generators.size(); ++g) {
        std::printf(" %s %d of %d;", generators[g].name.c_str(), pooled[g].nonHexPayloads,
                    pooled[g].beaconLines);
    }
    std::printf("\n");
}

/// Pure noise at 0 dB in the band, half of it with a steady carrier: frames and lines that
/// nobody keyed.
void MeasureNoise(double hours, int threads) {
    // Parts of about ten minutes: 10 hours make 60. At least two, so that both the plain noise and
    // the noise with a carrier get one; 0.1 hours then gives two parts of 3 minutes.
    const int parts = std::max(2, static_cast<int>(hours * 6));
    std::vector<Outcome> outcomes(2);
    std::mutex lock;
    std::vector<Job> jobs;
    for (std::size_t part = 0; part < static_cast<std::size_t>(parts); ++part) {
        // Even parts are plain noise and odd ones carry the carrier, which splits the hours evenly
        // when the number of parts is even.
        jobs.push_back({0, part % 2, part});
    }
    RunJobs(jobs, threads, [&](const Job& job) {
        PassOptions options;
        options.frameCount = 0;
        options.seed = 555 + job.part;
        options.snrDb = 0;
        // With no frames to key, this alone sets how long the recording becomes.
        options.shortestSeconds = hours * 3600 / parts;
        if (job.point == 1) {
            // The heading printed below repeats this offset as fixed text.
            options.carrierOffsetHz = 70;
        }
        kelma::bench::PassSynthesizer pass(options);
        const KeyedRecording recording = kelma::bench::RenderKeyedRecording(pass);
        const Outcome outcome = kelma::bench::MeasureSamples(recording.samples, recording);
        // Synthesis and decoding run outside the lock; only the adding up is done one thread at a
        // time.
        const std::lock_guard<std::mutex> guard(lock);
        outcomes[job.point].Add(outcome);
    });
    for (int carrier = 0; carrier < 2; ++carrier) {
        const Outcome& o = outcomes[static_cast<std::size_t>(carrier)];
        std::printf("Pure noise%s: %d false frames and %d heard lines in %.1f h, %.0fx real time\n",
                    carrier ? " with a steady carrier (-6 dB, 70 Hz from 700 Hz)" : "",
                    o.falseFrames, o.heardLines, o.audioSeconds / 3600,
                    o.audioSeconds / o.cpuSeconds);
    }
}

/// A pass of `minutes` written as `format` at `sampleRate` and decoded from the file, as
/// kelma4-decode reads it.
void MeasureFile(double minutes, int sampleRate, const std::string& format) {
    PassOptions options;
    options.seed = 4242;
    options.snrDb = 0;
    options.sampleRate = sampleRate;
    // Allows 36 s a frame, so 21 minutes ask for 35 frames; the shortest length below covers a
    // remainder that does not fill a frame.
    options.frameCount = static_cast<int>(minutes * 60 / 36);
    options.shortestSeconds = minutes * 60;
    kelma::bench::PassSynthesizer pass(options);
    const std::vector<std::string> truth = pass.Lines();
    // The process id keeps two benches running at once from writing over each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kelma4-bench-" + std::to_string(getpid()) + "." + (format == "ogg" ? "ogg" : "wav"));
    if (const std::string error = kelma::bench::WriteRecording(path.string(), pass, format);
        !error.empty()) {
        std::printf("%s: cannot write %s: %s\n", format.c_str(), path.c_str(), error.c_str());
        return;
    }
    std::vector<TranscribedLine> lines;
    // Read just before and just after the decoding, so synthesizing and writing the pass do not
    // count towards the speed.
    const double before = kelma::bench::ThreadSeconds();
    const kelma::audio::RecordingResult result = kelma::audio::DecodeRecordingFile(
        path.string(), {}, [&](const TranscribedLine& line) { lines.push_back(line); });
    const double cpu = kelma::bench::ThreadSeconds() - before;
    std::filesystem::remove(path);
    const Outcome outcome = kelma::bench::Score(lines, truth, pass.LineStarts());
    // A decoding error is added to the line instead of replacing it, so the frames read before the
    // error still show.
    std::printf(
        "%.0f-minute pass at 0 dB, %s at %d Hz, through DecodeRecordingFile: %.0fx real "
        "time (one core), %d of %d frames right%s%s\n",
        result.seconds / 60, format.c_str(), sampleRate, result.seconds / cpu, outcome.framesRight,
        outcome.frames, result.error.empty() ? "" : "; error: ", result.error.c_str());
}

// Reads the peak resident memory that Linux keeps for the process. The number follows the six
// characters of the label, and `stol` skips the blanks before it and stops at the unit: "VmHWM:
// 20480 kB" gives 20480. Returns -1 where there is no such entry.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Allows 34 s a frame, so one hour gives 105 frames. The peak read afterwards is that of the whole
// process since it started, synthesis included, which is why main runs this on its own and then
// exits.
void MeasureMemory(double hours) {
    PassOptions options;
    options.snrDb = -6;
    options.frameCount = std::max(1, static_cast<int>(hours * 3600 / 34));
    options.seed = 77;
    kelma::bench::PassSynthesizer pass(options);
    const Outcome outcome = kelma::bench::MeasurePass(pass);
    std::printf("%.2f h recording, %d frames, %d right: peak memory %.1f MB, %.0fx real time\n",
                outcome.audioSeconds / 3600, outcome.frames, outcome.framesRight,
                static_cast<double>(PeakKilobytes()) / 1024,
                outcome.audioSeconds / outcome.cpuSeconds);
}

}  // namespace

// Keys all parts first, then runs every keyer, row and part as one list of jobs, and prints only
// after the workers have finished. The noise and file measurements follow one after the other. The
// defaults here are repeated in the help texts below and must be changed in both places.
int main(int argc, char** argv) {
    int frames = 200;
    int cwFrames = 20;
    int threads = 6;
    double noiseHours = 10;
    double fileMinutes = 21;
    double memoryHours = 0;
    double snrHigh = 6;
    double snrLow = -14;
    std::vector<std::string> generatorNames{"ours", "hand", "ebook2cw", "cw"};
    std::vector<std::string> conditions;
    std::string cache = kelma::bench::DefaultKeyerCache().string();
    CLI::App app{
        "Measures the decoding of recordings over SNR and the conditions of a pass, on "
        "lines keyed by our generator (machine-sent, and hand-sent 20 %), ebook2cw and cw.",
        "audio_bench"};
    app.add_option("--frames", frames,
                   "Frames per point for ours, hand and ebook2cw (default 200)");
    app.add_option("--cw-frames", cwFrames,
                   "Frames per point for cw, which keys in real time: about 38 s each the first "
                   "time (default 20)");
    app.add_option("--generator", generatorNames,
                   "Only these keyers: ours, hand (ours hand-sent), ebook2cw, cw")
        ->delimiter(',')
        ->check(CLI::IsMember({"ours", "hand", "ebook2cw", "cw"}));
    app.add_option("--condition", conditions,
                   "Only these rows: clean, noise, rayleigh, dipole, drift, scurve (repeat or use "
                   "commas)")
        ->delimiter(',')
        ->check(CLI::IsMember({"clean", "noise", "rayleigh", "dipole", "drift", "scurve"}));
    app.add_option("--threads", threads, "Recordings decoded at once (default 6)");
    app.add_option("--snr-high", snrHigh, "Highest SNR of the noise rows, dB (default 6)");
    app.add_option("--snr-low", snrLow, "Lowest SNR of the noise rows, dB (default -14)");
    app.add_option("--noise-hours", noiseHours,
                   "Hours of pure noise for the false frames and lines, 0 for none (default 10)");
    app.add_option("--file-minutes", fileMinutes,
                   "Length of the pass decoded from Ogg Vorbis and WAV files, 0 for none "
                   "(default 21)");
    app.add_option("--cache", cache,
                   "Folder of the other keyers' recordings (default $XDG_CACHE_HOME/kelma4-bench)");
    app.add_option("--memory", memoryHours,
                   "Only decode one recording of this many hours and print the peak memory");
    // Returns from main by itself after --help or a bad option, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    if (memoryHours > 0) {
        MeasureMemory(memoryHours);
        return 0;
    }
    const auto started = std::chrono::steady_clock::now();

    // The full list is built even when --condition picks a few rows. A chosen row thus keeps its
    // index, and with it its seeds, so it can be compared with the same row of a full run over the
    // same SNR range.
    const std::vector<Point> points = Points(snrHigh, snrLow);
    std::vector<std::size_t> chosen;
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (conditions.empty() || std::find(conditions.begin(), conditions.end(),
                                            points[p].condition) != conditions.end()) {
            chosen.push_back(p);
        }
    }
    std::vector<Generator> generators;
    for (const std::string& name : generatorNames) {
        // cw gets shorter parts of 10 lines, the others 20: the defaults make 2 parts for cw and
        // 10 for each of the others.
        Generator generator{name, name == "cw" ? cwFrames : frames, name == "cw" ? 10 : 20, {}, {}};
        // A count of zero drops the keyer altogether, without a column; --cw-frames 0 is the way
        // to leave out only cw.
        if (generator.frames <= 0) {
            continue;
        }
        KeyParts(generator, cache, threads);
        if (!generator.missing.empty()) {
            std::printf("%s: skipped, no keying: %s\n", name.c_str(), generator.missing.c_str());
        } else {
            int glitches = 0;
            for (const KeyedRecording& part : generator.parts) {
                // Counted on the clean keying, before any channel, so it tells of flaws in the
                // keying itself and not of noise.
                glitches += kelma::bench::KeyingGlitches(part.samples, part.sampleRate, 1.2 / Wpm);
            }
            std::printf("%s: %d frames keyed, %d key-downs or key-ups shorter than half a dot\n",
                        name.c_str(), generator.frames, glitches);
        }
        // Kept even when its keying failed, so that it still gets a column, marked as skipped.
        generators.push_back(std::move(generator));
    }

    std::vector<Job> jobs;
    for (std::size_t g = 0; g < generators.size(); ++g) {
        if (!generators[g].missing.empty()) {
            continue;
        }
        for (const std::size_t p : chosen) {
            for (std::size_t part = 0; part < generators[g].parts.size(); ++part) {
                jobs.push_back({g, p, part});
            }
        }
    }
    // Has room for every row, chosen or not, so a job can use its indices directly; rows that were
    // not chosen stay empty and are not printed.
    std::vector<std::vector<Outcome>> table(generators.size(), std::vector<Outcome>(points.size()));
    std::vector<Outcome> pooled(generators.size());
    std::mutex lock;
    RunJobs(jobs, threads, [&](const Job& job) {
        const KeyedRecording& clean = generators[job.generator].parts[job.part];
        // Built from the job's indices alone, so the noise does not depend on which thread takes
        // the job or when. Keyer 1, row 2, part 3 gives 3000009 + 314187 + 7919 = 3322115. The
        // keyer's index is its place among those kept, so a different --generator list can change
        // it.
        const std::uint64_t seed =
            1000003ULL * (job.point + 1) + 104729ULL * job.part + 7919ULL * job.generator;
        const std::vector<float> heard = Heard(clean, points[job.point], seed);
        // The samples come from the channel, but the true lines and their starts come from the
        // clean recording.
        const Outcome outcome = kelma::bench::MeasureSamples(heard, clean);
        const std::lock_guard<std::mutex> guard(lock);
        table[job.generator][job.point].Add(outcome);
        pooled[job.generator].Add(outcome);
    });

    std::printf(
        "\nPayload CER %% / frames with all 22 values right %% (/ speed x real time on one core, "
        "ours), %.0f wpm, VVV before each line, a quarter of them name first, 3 s between "
        "lines\n\n",
        Wpm);
    PrintTable(generators, points, chosen, table);
    PrintReliability(generators, pooled);
    std::printf("\n");
    if (noiseHours > 0) {
        MeasureNoise(noiseHours, threads);
    }
    if (fileMinutes > 0) {
        // Run after all workers have ended, so no other decoding of this process competes with it
        // while its speed is measured.
        MeasureFile(fileMinutes, 48000, "ogg");
        MeasureFile(fileMinutes, 8000, "wav16");
    }
    std::printf("\nWhole run: %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
