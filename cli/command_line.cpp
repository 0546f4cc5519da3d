// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "command_line.h"

#include "decode_run.h"
#include "export/file_name_text.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kelma::cli {

namespace {

/// What the options chose, as read.
struct Choices {
    std::string formatName = "csv";
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool reportRejects = false;
    std::string inputName = "auto";
    bool transcript = false;
    audio::DecoderOptions recording;
    std::string start;
    std::vector<std::string> files;
};

void AddOptions(CLI::App& app, Choices& choices) {
    app.add_option("--format", choices.formatName, "Output format: csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->option_text("csv|jsonl");
    app.add_option("-j,--jobs", choices.jobs,
                   "Inputs (or pieces of one large file) decoded at once; the records keep "
                   "the order of the inputs (default: the number of processors)")
        ->check(CLI::Range(1u, 4096u))
        ->option_text("N");
    app.add_flag("--rejects", choices.reportRejects,
                 "Tell on standard error each line that is no frame but looks like a damaged "
                 "beacon line (it holds the call sign or the name, or is within two characters "
                 "of a frame), with its line number and why; decodes on one thread");
    app.add_option("--input", choices.inputName,
                   "What the inputs are: auto (default: a recording when it holds audio), text "
                   "or audio")
        ->check(CLI::IsMember({"auto", "text", "audio"}))
        ->option_text("auto|text|audio");
    app.add_flag("--transcript", choices.transcript,
                 "Print the text read from each recording, one log line per transmission, "
                 "instead of frames; a log is printed as it is");
    app.add_option("--tone", choices.recording.toneHz,
                   "Pitch of the beacon in a recording, Hz, when known")
        ->check(CLI::Range(100.0, 4000.0))
        ->option_text("HZ");
    app.add_option("--wpm", choices.recording.wpm, "Speed of the beacon in a recording, when known")
        ->check(CLI::Range(5.0, 60.0))
        ->option_text("N");
    app.add_option("--start", choices.start,
                   "When the recordings began, as ISO 8601 UTC (2026-03-01T12:00:00Z), for the "
                   "utc column; without it, a stamp in a recording's name or metadata gives it")
        ->check(
            [](const std::string& text) {
                return audio::ParseUtcText(text)
                           ? std::string()
                           : "not a UTC time such as 2026-03-01T12:00:00Z: " + text;
            },
            "UTC")
        ->option_text("UTC");
    app.add_option("FILE", choices.files,
                   "Beacon logs or recordings to decode; none, or -, reads a log from standard "
                   "input");
    app.set_version_flag("--version", "kelma4-decode " KELMA_VERSION);
    app.footer(
        "Exit status: 0 when every input was decoded, 1 when an input could not be read,\n"
        "changed while it was read or is the output file (then nothing is written), 2 on a\n"
        "bad option, 3 when the output could not be written. Stopped by SIGINT or SIGTERM\n"
        "(without --rejects), it leaves only whole records in the output and ends by that\n"
        "signal (status 130 or 143 in a shell).");
}

RunOptions RunOptionsOf(const Choices& choices) {
    return {
        .files = choices.files,
        .format = choices.formatName == "csv" ? ExportFormat::Csv : ExportFormat::JsonLines,
        .jobs = choices.jobs,
        .reportRejects = choices.reportRejects,
        .input = choices.inputName == "text"    ? InputKind::Text
                 : choices.inputName == "audio" ? InputKind::Audio
                                                : InputKind::Auto,
        .transcript = choices.transcript,
        .recording = choices.recording,
        .start = choices.start.empty() ? std::nullopt : audio::ParseUtcText(choices.start),
    };
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App app{
        "Decodes KELMA-4 CW beacon logs and recordings into one record per telemetry frame.",
        "kelma4-decode"};
    Choices choices;
    AddOptions(app, choices);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version
        }
        std::fprintf(stderr,
                     "kelma4-decode: %s\nUsage: kelma4-decode [--format csv|jsonl] [FILE...]\n"
                     "  for recordings also: [--input auto|text|audio] [--transcript] "
                     "[--tone HZ] [--wpm N] [--start UTC]\n"
                     "Try 'kelma4-decode --help' for more information.\n",
                     TerminalText(error.what()).c_str());
        return ExitUsage;
    }
    if (choices.files.empty()) {
        choices.files.emplace_back("-");
    }

    // A closed pipe shows as EPIPE on the write, so that the run ends in order, not by signal.
    std::signal(SIGPIPE, SIG_IGN);

    const int status = RunBatchDecoder(RunOptionsOf(choices), stdout);
    if (status != ExitOutputFailed && std::fclose(stdout) != 0 && errno != EPIPE) {
        std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", std::strerror(errno));
        return ExitOutputFailed;
    }
    return status;
}

}  // namespace kelma::cli
