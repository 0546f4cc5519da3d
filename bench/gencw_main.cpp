// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// kelma4-gencw [OPTIONS] OUTPUT: writes a synthetic recording of a beacon pass, and the true
// log of what it keys beside it (OUTPUT with the extension .log), for testing and measuring
// the decoding of recordings.

#include "cw_generator.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    kelma::bench::PassOptions options;
    std::string output;
    std::string format = "wav16";
    double snr = 0;
    double carrierOffset = 0;
    CLI::App app{"Writes a synthetic KELMA-4 beacon pass as a recording and its true log.",
                 "kelma4-gencw"};
    app.add_option("--frames", options.frameCount, "Beacon lines to key (default 5)");
    app.add_option("--seed", options.seed, "Seed of the contents, keying, fades and noise");
    auto* snrOption = app.add_option(
        "--snr", snr, "Key-down tone power over noise power in 2,500 Hz, dB (default: no noise)");
    app.add_option("--wpm", options.wpm, "Speed in words per minute (default 20)");
    app.add_option("--pitch", options.pitchHz, "Tone at the start, Hz (default 700)");
    app.add_option("--drift", options.driftHzPerSecond, "Drift of the tone, Hz/s");
    app.add_flag("--drift-steps", options.driftInSteps, "Drift in 1-second steps");
    app.add_option("--fade-depth", options.fadeDepthDb, "Depth of the fades, dB");
    app.add_option("--fade-min", options.fadePeriodMinSeconds, "Shortest fade period, s");
    app.add_option("--fade-max", options.fadePeriodMaxSeconds, "Longest fade period, s");
    app.add_option("--jitter", options.jitter,
                   "Hand-sent timing: each element off by up to "
                   "this share (0.2 for 20 %)");
    auto* carrierOption = app.add_option("--carrier-offset", carrierOffset,
                                         "A steady carrier this many Hz from the tone");
    app.add_option("--carrier-level", options.carrierLevelDb,
                   "The carrier's power against the key-down tone, dB (default -6)");
    app.add_option("--rise", options.riseTimeMs, "Keying rise time, ms (default 5)");
    app.add_option("--rate", options.sampleRate, "Sample rate, Hz (default 8000)");
    app.add_option("--gap", options.lineGapSeconds, "Silence between lines, s (default 2.5)");
    app.add_option("--format", format,
                   "wav8, wav16, wav24, wav32, wavfloat, flac, ogg, opus, "
                   "mp3 (default wav16)");
    app.add_option("OUTPUT", output, "The recording to write")->required();
    CLI11_PARSE(app, argc, argv);
    if (*snrOption) {
        options.snrDb = snr;
    }
    if (*carrierOption) {
        options.carrierOffsetHz = carrierOffset;
    }

    kelma::bench::PassSynthesizer pass(options);
    if (const std::string error = kelma::bench::WriteRecording(output, pass, format);
        !error.empty()) {
        std::fprintf(stderr, "kelma4-gencw: cannot write '%s': %s\n", output.c_str(),
                     error.c_str());
        return 1;
    }
    const std::filesystem::path logPath = std::filesystem::path(output).replace_extension(".log");
    std::ofstream log(logPath, std::ios::binary);
    for (const std::string& line : pass.Lines()) {
        log << line << "\r\n";
    }
    if (!log.flush()) {
        std::fprintf(stderr, "kelma4-gencw: cannot write '%s'\n", logPath.c_str());
        return 1;
    }
    return 0;
}
