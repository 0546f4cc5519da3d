// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// kelma4-gencw [OPTIONS] OUTPUT: writes a synthetic recording of a beacon pass, and the true
// log of what it keys beside it (OUTPUT with the extension .log), for testing and measuring
// the decoding of recordings. The lines may be keyed by our own generator or by another
// program's, and sent through the fading, nulls and Doppler of a pass.

#include "keyed_recording.h"
#include "outside_keyer.h"
#include "pass_channel.h"
#include "testsignals/cw_generator.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using kelma::bench::ChannelOptions;
using kelma::bench::PassOptions;

// Binds the options straight to the fields of `options`, so a field whose option is not given
// keeps its initial value. Of these, KeyClean hands the outside keyers only the frame count, seed,
// name-first share, speed and pitch.
void AddTextOptions(CLI::App& app, PassOptions& options) {
    app.add_option("--frames", options.frameCount, "Beacon lines to key (default 5)");
    app.add_option("--seed", options.seed, "Seed of the contents, keying, fades and noise");
    app.add_option("--name-first", options.nameFirstShare,
                   "Share of the lines keyed name first, KELMA QX7KVN ... (0 to 1, default 0)");
    app.add_flag("--vvv", options.preamble,
                 "Key VVV and a word gap before each line (always so with --keyer other than "
                 "ours)");
    app.add_option("--gap", options.lineGapSeconds,
                   "Silence between lines, s (default 2.5; the other keyers leave 3)");
    app.add_option("--wpm", options.wpm, "Speed in words per minute (default 20)");
    app.add_option("--pitch", options.pitchHz, "Tone at the start, Hz (default 700)");
}

// These fields are read through PassSynthesizer alone: KeyClean does not pass them to an outside
// keyer, so they change nothing there.
void AddGeneratorOptions(CLI::App& app, PassOptions& options) {
    const char* group = "Our own generator";
    app.add_option("--drift", options.driftHzPerSecond, "Drift of the tone, Hz/s")->group(group);
    app.add_flag("--drift-steps", options.driftInSteps, "Drift in 1-second steps")->group(group);
    app.add_option("--fade-depth", options.fadeDepthDb, "Depth of the fades, dB")->group(group);
    app.add_option("--fade-min", options.fadePeriodMinSeconds, "Shortest fade period, s")
        ->group(group);
    app.add_option("--fade-max", options.fadePeriodMaxSeconds, "Longest fade period, s")
        ->group(group);
    app.add_option("--jitter", options.jitter,
                   "Hand-sent timing: each element off by up to this share (0.2 for 20 %)")
        ->group(group);
    app.add_option("--carrier-level", options.carrierLevelDb,
                   "The carrier's power against the key-down tone, dB (default -6)")
        ->group(group);
    app.add_option("--rise", options.riseTimeMs, "Keying rise time, ms (default 5)")->group(group);
    app.add_option("--rate", options.sampleRate, "Sample rate, Hz (default 8000)")->group(group);
}

// Returns the options it adds so that main can make the steady carrier exclude each of them. The
// pointers belong to `app` and are valid as long as it is.
std::vector<CLI::Option*> AddChannelOptions(CLI::App& app, ChannelOptions& channel) {
    const char* group = "The pass's channel (on any keyer's recording)";
    return {
        app.add_option("--rayleigh", channel.rayleighSpreadHz,
                       "Rayleigh fading (Watterson, flat) with this Doppler spread, Hz (twice "
                       "the spectrum's standard deviation; e.g. 0.1, 0.5, 1); --snr is then the "
                       "SNR of the mean power")
            ->group(group),
        app.add_option("--dipole-depth", channel.dipoleNullDepthDb,
                       "A spinning dipole's nulls, two per turn, this deep, dB (e.g. 20); --snr "
                       "is that of its lobes")
            ->group(group),
        app.add_option("--dipole-period", channel.dipoleNullPeriodSeconds,
                       "Seconds from one null to the next (default 4)")
            ->group(group),
        app.add_option("--horizon-loss", channel.horizonLossDb,
                       "The tone this much weaker at both ends than in the middle of the "
                       "recording, dB (e.g. 15); --snr is that of the middle")
            ->group(group),
        app.add_option("--s-curve", channel.sCurvePeakHzPerSecond,
                       "Doppler S through closest approach, falling as on upper sideband, "
                       "steepest at this rate, Hz/s (e.g. 150)")
            ->group(group),
        app.add_option("--s-swing", channel.sCurveSwingHz,
                       "How far the S takes the tone either side, Hz (default 400)")
            ->group(group),
        app.add_option("--closest-approach", channel.closestApproachSeconds,
                       "Second of closest approach (default: the middle)")
            ->group(group),
        app.add_option("--steady-drift", channel.driftHzPerSecond,
                       "A steady drift, Hz/s, turning back at --steady-drift-span (e.g. 100)")
            ->group(group),
        app.add_option("--steady-drift-span", channel.driftSpanHz,
                       "How far the steady drift goes either side of the tone, Hz (default 400)")
            ->group(group),
    };
}

/// The lines keyed by the chosen keyer, clean, at their own level.
bool KeyClean(const std::string& keyer, PassOptions options, const std::string& cache,
              kelma::bench::KeyedRecording& recording, std::string& error) {
    if (keyer == "ours") {
        // The noise has to come after the fading, from ApplyChannel; left in here, it would fade
        // along with the tone and be added a second time. `options` is a copy, so the caller's SNR
        // stays as it was.
        options.snrDb.reset();
        kelma::bench::PassSynthesizer pass(options);
        recording = kelma::bench::RenderKeyedRecording(pass);
        return true;
    }
    // The check on --keyer in main lets just three names through, so whatever is neither "ours"
    // nor "cw" is ebook2cw.
    const auto outside =
        keyer == "cw" ? kelma::bench::OutsideKeyer::Cw : kelma::bench::OutsideKeyer::Ebook2cw;
    const std::vector<std::string> lines =
        kelma::bench::BeaconLines(options.frameCount, options.seed, options.nameFirstShare);
    return kelma::bench::KeyOutside(outside, lines, options.wpm, options.pitchHz, cache,
                                    "kelma_test_sink.monitor", recording, error);
}

// Writes the truth beside the recording, pass.wav giving pass.log, and returns the exit status for
// main.
int WriteLog(const std::string& output, const std::vector<std::string>& lines) {
    const std::filesystem::path logPath = std::filesystem::path(output).replace_extension(".log");
    std::ofstream log(logPath, std::ios::binary);
    for (const std::string& line : lines) {
        log << line << "\r\n";
    }
    // A stream that failed to open or to take a line stays failed, so this one test after the
    // flush covers the opening and every write before it.
    if (!log.flush()) {
        std::fprintf(stderr, "kelma4-gencw: cannot write '%s'\n", logPath.c_str());
        return 1;
    }
    return 0;
}

// Returns the exit status 1 so that main can report and leave in one statement.
int Fail(const std::string& output, const std::string& error) {
    std::fprintf(stderr, "kelma4-gencw: cannot write '%s': %s\n", output.c_str(), error.c_str());
    return 1;
}

}  // namespace

// Takes one of two ways after parsing. Our own keying with nothing to shape it goes from the
// synthesizer straight to the file, with any noise and steady carrier made by the synthesizer.
// Everything else is first keyed clean into memory, then put through the channel, which adds the
// noise, then scaled if too loud and written. Both ways write the log last, and only once the
// recording has been written.
int main(int argc, char** argv) {
    PassOptions options;
    ChannelOptions channel;
    std::string output;
    std::string format = "wav16";
    std::string keyer = "ours";
    std::string cache = kelma::bench::DefaultKeyerCache().string();
    // The zeros here do not mean "not given": 0 dB and 0 Hz are values a user may ask for. Whether
    // they were given is asked of the option objects after parsing.
    double snr = 0;
    double carrierOffset = 0;
    CLI::App app{"Writes a synthetic KELMA-4 beacon pass as a recording and its true log.",
                 "kelma4-gencw"};
    AddTextOptions(app, options);
    auto* snrOption = app.add_option(
        "--snr", snr, "Key-down tone power over noise power in 2,500 Hz, dB (default: no noise)");
    AddGeneratorOptions(app, options);
    auto* carrierOption = app.add_option("--carrier-offset", carrierOffset,
                                         "A steady carrier this many Hz from the tone");
    carrierOption->group("Our own generator");
    const std::vector<CLI::Option*> channelOptions = AddChannelOptions(app, channel);
    auto* keyerOption =
        app.add_option("--keyer", keyer,
                       "Who keys the lines: ours, ebook2cw (Debian's, through an MP3) or cw "
                       "(unixcw's, played to PulseAudio in real time and captured with parec "
                       "from kelma_test_sink.monitor; see tools/start-test-sound-server). The "
                       "other keyers take --frames, --seed, --name-first, --wpm and --pitch, "
                       "send VVV first and 3 s of silence after each line, at 8,000 Hz")
            ->check(CLI::IsMember({"ours", "ebook2cw", "cw"}));
    app.add_option("--cache", cache,
                   "Folder for the other keyers' recordings, reused for the same text, speed "
                   "and tone (default $XDG_CACHE_HOME/kelma4-bench)");
    app.add_option("--format", format,
                   "wav8, wav16, wav24, wav32, wavfloat, flac, ogg, opus, "
                   "mp3 (default wav16)");
    app.add_option("OUTPUT", output, "The recording to write")->required();
    // The carrier is the station's own, not the satellite's: it does not go through the pass.
    for (CLI::Option* option : channelOptions) {
        carrierOption->excludes(option);
    }
    // The exclusion looks at whether --keyer is given, not at its value, so even --keyer ours is
    // refused together with --carrier-offset. The carrier can therefore only reach our own
    // synthesizer on the direct way below.
    carrierOption->excludes(keyerOption);
    // The macro returns from main on --help or a bad command line, so the code below runs only
    // with options that passed their checks.
    CLI11_PARSE(app, argc, argv);
    // The SNR goes to both sets of options because the way is not chosen yet: the direct way reads
    // it from `options`, the other from `channel`, after KeyClean has dropped it from its own
    // copy.
    if (*snrOption) {
        options.snrDb = snr;
        channel.snrDb = snr;
    }
    if (*carrierOption) {
        options.carrierOffsetHz = carrierOffset;
    }
    // One seed drives both the contents and the channel, so the same --seed sets the two together.
    channel.seed = options.seed;

    // Must come after `channel` has been filled in completely, since its contents decide the way
    // taken.
    if (keyer == "ours" && !kelma::bench::ShapesSignal(channel)) {
        kelma::bench::PassSynthesizer pass(options);
        if (const std::string error = kelma::bench::WriteRecording(output, pass, format);
            !error.empty()) {
            return Fail(output, error);
        }
        return WriteLog(output, pass.Lines());
    }

    kelma::bench::KeyedRecording recording;
    if (keyer != "ours") {
        options.preamble = true;
    }
    if (std::string error; !KeyClean(keyer, options, cache, recording, error)) {
        return Fail(output, error);
    }
    // Measured on the clean keying, before any fade or noise, because each keyer has its own level
    // and the channel needs the tone's true power to set the noise for the SNR asked for.
    const double keyDownPower = kelma::bench::KeyDownPower(recording.samples, recording.sampleRate);
    std::vector<float> heard =
        kelma::bench::ApplyChannel(recording.samples, recording.sampleRate, channel, keyDownPower);
    // Fading peaks and loud noise must not clip a file of integers.
    float peak = 0;
    // The peak is taken over signal and noise together and by magnitude, since a negative sample
    // clips just as a positive one does.
    for (const float sample : heard) {
        peak = std::max(peak, std::abs(sample));
    }
    if (peak > 0.9F) {
        for (float& sample : heard) {
            // One factor for the whole recording leaves the fades and the SNR unchanged. A peak of
            // 1.8 gives the factor 0.5, so the loudest sample becomes 0.9, while a recording that
            // peaks at 0.6 is not touched.
            sample *= 0.9F / peak;
        }
    }
    if (const std::string error =
            kelma::bench::WriteSamples(output, heard, recording.sampleRate, format);
        !error.empty()) {
        return Fail(output, error);
    }
    // These are the lines without the VVV sent before them, so the log holds just the beacon text
    // to compare a decoding with.
    return WriteLog(output, recording.lines);
}
