// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// kelma4-decode: every payload of every beacon log given, as CSV or JSON Lines on standard
// output, for stations that keep their passes in a spreadsheet or a database.

#include "audio/recording_file.h"
#include "batch_decoder.h"
#include "export/file_name_text.h"
#include "export/frame_export.h"
#include "recording_input.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitInputFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitOutputFailed = 3;

/// Ends the run on a failed write. A reader that has gone (`kelma4-decode big.log | head -1`)
/// wanted no more records: like cat and grep, end without a word, keeping the status the run
/// had so far. Anything else is a fault the user must hear of.
int EndOnOutputFailure(const std::string& reason, bool readerHasGone, int statusSoFar) {
    if (readerHasGone) {
        return statusSoFar;
    }
    std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", reason.c_str());
    return ExitOutputFailed;
}

void ReportUnreadable(const std::string& file, const char* reason) {
    std::fprintf(stderr, "kelma4-decode: cannot read '%s': %s\n", kelma::TerminalText(file).c_str(),
                 reason);
}

}  // namespace

int main(int argc, char** argv) {
    using kelma::ExportFormat;

    CLI::App app{"Decodes KELMA-4 CW beacon logs into one record per telemetry frame.",
                 "kelma4-decode"};
    std::string formatName = "csv";
    app.add_option("--format", formatName, "Output format: csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->option_text("csv|jsonl");
    std::string inputName = "auto";
    app.add_option("--input", inputName,
                   "What the inputs are: auto (default: a recording when it holds audio), text "
                   "or audio")
        ->check(CLI::IsMember({"auto", "text", "audio"}))
        ->option_text("auto|text|audio");
    bool transcript = false;
    app.add_flag("--transcript", transcript,
                 "Print the text read from each recording, one log line per transmission, "
                 "instead of frames");
    kelma::audio::DecoderOptions decoderOptions;
    app.add_option("--tone", decoderOptions.toneHz,
                   "Pitch of the beacon in a recording, Hz, when known")
        ->check(CLI::Range(100.0, 4000.0))
        ->option_text("HZ");
    app.add_option("--wpm", decoderOptions.wpm, "Speed of the beacon in a recording, when known")
        ->check(CLI::Range(5.0, 60.0))
        ->option_text("N");
    std::vector<std::string> files;
    app.add_option("FILE", files,
                   "Beacon logs or recordings to decode; none, or -, reads a log from standard "
                   "input");
    app.set_version_flag("--version", "kelma4-decode " KELMA_VERSION);
    app.footer(
        "Exit status: 0 when every input was decoded, 1 when an input could not be read,\n"
        "2 on a bad option, 3 when the output could not be written.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version
        }
        std::fprintf(stderr,
                     "kelma4-decode: %s\nUsage: kelma4-decode [--format csv|jsonl] [FILE...]\n"
                     "  for recordings also: [--input auto|text|audio] [--transcript] "
                     "[--tone HZ] [--wpm N]\n"
                     "Try 'kelma4-decode --help' for more information.\n",
                     kelma::TerminalText(error.what()).c_str());
        return ExitUsage;
    }
    const ExportFormat format = formatName == "csv" ? ExportFormat::Csv : ExportFormat::JsonLines;
    if (files.empty()) {
        files.emplace_back("-");
    }

    // A closed pipe shows as EPIPE on the write, so that the run ends in order, not by signal.
    std::signal(SIGPIPE, SIG_IGN);

    kelma::cli::OutputStream output(stdout);
    kelma::cli::ProgressMeter progress;
    if (format == ExportFormat::Csv && !transcript) {
        output.Buffer() = kelma::CsvHeader();
    }
    int status = ExitOk;
    for (const std::string& file : files) {
        const bool isStdin = file == "-";
        // A recording is known by its content, not its name.
        const bool isRecording =
            !isStdin && (inputName == "audio" ||
                         (inputName == "auto" &&
                          kelma::audio::ProbeFile(file) == kelma::audio::FileKind::Recording));
        if (isRecording) {
            const auto result = kelma::cli::DecodeRecording(file, decoderOptions, transcript,
                                                            format, output, progress);
            if (result.outcome == kelma::cli::InputOutcome::WriteFailed) {
                return EndOnOutputFailure(result.reason, output.ReaderHasGone(), status);
            }
            if (result.outcome == kelma::cli::InputOutcome::ReadFailed) {
                ReportUnreadable(file, result.reason.c_str());
                status = ExitInputFailed;
            }
            continue;
        }
        std::FILE* input = isStdin ? stdin : std::fopen(file.c_str(), "rb");
        if (input == nullptr) {
            ReportUnreadable(file, std::strerror(errno));
            status = ExitInputFailed;
            continue;
        }
        // A log is already text: its transcript is itself.
        const auto result = transcript
                                ? kelma::cli::CopyInput(input, output)
                                : kelma::cli::DecodeInput(input, file, format, output, progress);
        if (!isStdin) {
            std::fclose(input);
        }
        if (result.outcome == kelma::cli::InputOutcome::WriteFailed) {
            return EndOnOutputFailure(result.reason, output.ReaderHasGone(), status);
        }
        if (result.outcome == kelma::cli::InputOutcome::ReadFailed) {
            ReportUnreadable(file, result.reason.c_str());
            status = ExitInputFailed;
        }
    }
    if (!output.Flush()) {
        return EndOnOutputFailure(output.Error(), output.ReaderHasGone(), status);
    }
    if (std::fclose(stdout) != 0) {
        const int error = errno;
        return EndOnOutputFailure(std::strerror(error), error == EPIPE, status);
    }
    return status;
}
