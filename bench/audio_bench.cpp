// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// audio_bench: how well and how fast recordings are decoded, over SNR and four conditions of
// the signal, on synthetic passes with fixed seeds. Prints one table row per SNR; see
// --help for a quick run with fewer frames, and --memory for the peak memory of one long
// recording.

#include "audio/recording_decoder.h"
#include "cw_generator.h"
#include "decoder/beacon_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelma::audio::TranscribedLine;
using kelma::bench::PassOptions;

struct Condition {
    const char* name;
    void (*apply)(PassOptions&);
};

const std::vector<Condition> Conditions = {
    {"clean", [](PassOptions&) {}},
    {"drift+fade",
     [](PassOptions& options) {
         options.driftHzPerSecond = 10;
         options.fadeDepthDb = 10;
         options.fadePeriodMinSeconds = 2;
         options.fadePeriodMaxSeconds = 10;
     }},
    {"hand 20%", [](PassOptions& options) { options.jitter = 0.2; }},
    {"carrier -6dB@70Hz",
     [](PassOptions& options) {
         options.carrierOffsetHz = 70;
         options.carrierLevelDb = -6;
     }},
};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::u16string Payload(const std::string& line) {
    return kelma::NormaliseBeaconLine(std::u16string(line.begin(), line.end()));
}

std::size_t EditDistance(const std::u16string& a, const std::u16string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

struct Outcome {
    std::size_t payloadChars = 0;
    std::size_t charErrors = 0;
    int frames = 0;
    int framesRight = 0;
    int falseFrames = 0;
    double audioSeconds = 0;
    double cpuSeconds = 0;
};

/// Decodes one synthetic pass and scores its frames against the truth, by time.
Outcome Measure(const PassOptions& options, bool live) {
    kelma::bench::PassSynthesizer pass(options);
    std::vector<TranscribedLine> lines;
    double cpu = 0;
    {
        kelma::audio::DecoderOptions decoderOptions;
        decoderOptions.live = live;
        kelma::audio::RecordingDecoder decoder(
            pass.SampleRate(), decoderOptions,
            [&](const TranscribedLine& line) { lines.push_back(line); });
        std::vector<float> block(4096);
        while (const std::size_t count = pass.Render(block)) {
            const double before = ThreadSeconds();
            decoder.Put(std::span<const float>(block.data(), count));
            cpu += ThreadSeconds() - before;
        }
        const double before = ThreadSeconds();
        decoder.Finish();
        cpu += ThreadSeconds() - before;
    }
    Outcome outcome;
    outcome.audioSeconds = static_cast<double>(pass.TotalSamples()) / pass.SampleRate();
    outcome.cpuSeconds = cpu;
    std::vector<bool> used(lines.size(), false);
    const auto& truth = pass.Lines();
    for (std::size_t index = 0; index < truth.size(); ++index) {
        const std::u16string expected = Payload(truth[index]);
        const double start = pass.LineStarts()[index];
        const double end = index + 1 < truth.size() ? pass.LineStarts()[index + 1] : 1e300;
        std::u16string got;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!used[k] && lines[k].beacon && lines[k].startSeconds > start - 1.5 &&
                lines[k].startSeconds < end - 1.5) {
                used[k] = true;
                got = Payload(lines[k].text);
                break;
            }
        }
        outcome.payloadChars += expected.size();
        outcome.charErrors += EditDistance(expected, got);
        ++outcome.frames;
        if (got.size() == kelma::PayloadLength &&
            kelma::DecodeBeaconLine(got) == kelma::DecodeBeaconLine(expected)) {
            ++outcome.framesRight;
        }
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!used[k] && lines[k].beacon) {
            ++outcome.falseFrames;
            outcome.charErrors += kelma::PayloadLength;
        }
    }
    return outcome;
}

std::uint64_t SeedOf(std::size_t condition, int snrIndex, int part) {
    return 1000003ULL * (condition + 1) + 7919ULL * static_cast<std::uint64_t>(snrIndex) +
           static_cast<std::uint64_t>(part) * 104729ULL;
}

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

}  // namespace

int main(int argc, char** argv) {
    bool live = false;
    int frames = 200;
    int threads = 12;
    double noiseHours = 10;
    double memoryHours = 0;
    int framesPerPass = 20;
    double snrHigh = 6;
    double snrLow = -16;
    std::vector<std::size_t> chosen;
    CLI::App app{"Measures the decoding of recordings over SNR and conditions.", "audio_bench"};
    app.add_option("--frames", frames, "Frames per point (default 200)");
    app.add_option("--threads", threads, "Points decoded at once (default 12)");
    app.add_flag("--live", live, "Decode as listening does, each line at the pause after it");
    app.add_option("--noise-hours", noiseHours,
                   "Hours of pure noise for the false-frame rate (default 10)");
    app.add_option("--snr-high", snrHigh, "Highest SNR, dB (default 6)");
    app.add_option("--snr-low", snrLow, "Lowest SNR, dB (default -16)");
    app.add_option("--condition", chosen,
                   "Only these columns, counted from 0 (default all; repeat or use commas)")
        ->delimiter(',')
        ->check(CLI::Range(std::size_t{0}, Conditions.size() - 1));
    app.add_option("--memory", memoryHours,
                   "Only decode one recording of this many hours and print the peak memory");
    CLI11_PARSE(app, argc, argv);
    if (chosen.empty()) {
        for (std::size_t condition = 0; condition < Conditions.size(); ++condition) {
            chosen.push_back(condition);
        }
    }

    if (memoryHours > 0) {
        PassOptions options;
        options.snrDb = -6;
        options.frameCount = std::max(1, static_cast<int>(memoryHours * 3600 / 34));
        options.seed = 77;
        const Outcome outcome = Measure(options, live);
        std::printf("%.2f h recording, %d frames, %d right: peak memory %.1f MB, %.0fx real time\n",
                    outcome.audioSeconds / 3600, outcome.frames, outcome.framesRight,
                    static_cast<double>(PeakKilobytes()) / 1024,
                    outcome.audioSeconds / outcome.cpuSeconds);
        return 0;
    }

    // Every point is cut into passes of a few frames, so threads share the work evenly.
    struct Job {
        std::size_t condition;
        int snrIndex;
        int part;
        PassOptions options;
    };
    std::vector<double> snrs;
    for (double snr = snrHigh; snr >= snrLow - 1e-9; snr -= 2) {
        snrs.push_back(snr);
    }
    std::vector<Job> jobs;
    for (const std::size_t condition : chosen) {
        for (int snrIndex = 0; snrIndex < static_cast<int>(snrs.size()); ++snrIndex) {
            for (int part = 0; part * framesPerPass < frames; ++part) {
                PassOptions options;
                options.frameCount = std::min(framesPerPass, frames - part * framesPerPass);
                options.seed = SeedOf(condition, snrIndex, part);
                options.snrDb = snrs[static_cast<std::size_t>(snrIndex)];
                options.pitchHz = 500 + static_cast<double>(options.seed % 1000);
                Conditions[condition].apply(options);
                jobs.push_back({condition, snrIndex, part, options});
            }
        }
    }
    // Pure noise, with and without the carrier, for invented frames.
    const int noiseParts = std::max(1, static_cast<int>(noiseHours * 6));
    for (int part = 0; part < noiseParts; ++part) {
        PassOptions options;
        options.frameCount = 0;
        options.lines = {};
        options.seed = 555 + static_cast<std::uint64_t>(part);
        options.snrDb = 0;
        options.shortestSeconds = noiseHours * 3600 / noiseParts;
        if (part % 2 == 1) {
            options.carrierOffsetHz = 70;
        }
        jobs.push_back({Conditions.size(), 0, part, options});
    }

    std::vector<std::vector<Outcome>> table(Conditions.size() + 1,
                                            std::vector<Outcome>(snrs.size()));
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t index = next++; index < jobs.size(); index = next++) {
                const Outcome outcome = Measure(jobs[index].options, live);
                const std::lock_guard<std::mutex> guard(lock);
                Outcome& total =
                    table[jobs[index].condition][static_cast<std::size_t>(jobs[index].snrIndex)];
                total.payloadChars += outcome.payloadChars;
                total.charErrors += outcome.charErrors;
                total.frames += outcome.frames;
                total.framesRight += outcome.framesRight;
                total.falseFrames += outcome.falseFrames;
                total.audioSeconds += outcome.audioSeconds;
                total.cpuSeconds += outcome.cpuSeconds;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    std::printf(
        "Payload CER %% / frames with all 22 values right %% / speed x real time (one "
        "core), %d frames per point, 20 wpm\n\n",
        frames);
    std::printf("| SNR dB |");
    for (const std::size_t c : chosen) {
        std::printf(" %s |", Conditions[c].name);
    }
    std::printf("\n|---|");
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        std::printf("---|");
    }
    std::printf("\n");
    for (std::size_t s = 0; s < snrs.size(); ++s) {
        std::printf("| %+.0f |", snrs[s]);
        for (const std::size_t c : chosen) {
            const Outcome& o = table[c][s];
            std::printf(
                " %.2f / %.1f / %.0fx |",
                100.0 * static_cast<double>(o.charErrors) / static_cast<double>(o.payloadChars),
                100.0 * o.framesRight / o.frames, o.audioSeconds / o.cpuSeconds);
        }
        std::printf("\n");
    }
    const Outcome& noise = table[Conditions.size()][0];
    std::printf(
        "\nPure noise (half of it with a steady carrier): %d false frames in %.1f h "
        "(%.2f per hour), %.0fx real time\n",
        noise.falseFrames, noise.audioSeconds / 3600,
        noise.falseFrames / (noise.audioSeconds / 3600), noise.audioSeconds / noise.cpuSeconds);
    return 0;
}
