// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "command_line.h"

#include "decode_run.h"
#include "export/file_name_text.h"
#include "submit_inputs.h"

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
    // hardware_concurrency() returns 0 when the number is not known; the run still needs one job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool reportRejects = false;
    std::string inputName = "auto";
    bool transcript = false;
    audio::DecoderOptions recording;
    // Kept as text, so that empty can mean the option was not given; RunOptionsOf turns it into a
    // time.
    std::string start;
    SubmitRequest submit;
    std::vector<std::string> files;
};

// The options write straight into `submit` while the command line is parsed, so it must outlive
// the parse.
void AddSubmitOptions(CLI::App& app, SubmitRequest& submit) {
    // A server that is not empty is how RunCommandLine knows that sharing was asked for.
    app.add_option("--submit", submit.server,
                   "Send each frame with its UTC time to the telemetry network at URL "
                   "(http:// or https://) once the inputs are decoded; frames it does not take "
                   "wait in the window's queue")
        ->option_text("URL");
    // Enough by itself to start a sharing run, even while the server is empty.
    app.add_flag("--submit-dry-run", submit.dryRun,
                 "Print the requests --submit would send, one a frame, instead of the records, "
                 "and send nothing (to the saved server address without --submit)");
    app.add_option("--call-sign", submit.callSign,
                   "The station's call sign for --submit, instead of the one in the window's "
                   "Settings")
        ->option_text("CALL");
    app.add_option("--locator", submit.locator,
                   "The station's Maidenhead locator (4, 6 or 8 characters) for --submit, "
                   "instead of the one in the window's Settings")
        ->option_text("LOCATOR");
    app.add_option("--norad-id", submit.catalogueNumber,
                   "The satellite's catalogue number for --submit, instead of the one in the "
                   "window's Settings")
        ->check(CLI::Range(1, 999999999))
        ->option_text("N");
    app.add_option("--submit-timeout", submit.answerSeconds,
                   "Seconds --submit waits for the server's answer (default 30)")
        ->check(CLI::Range(0.1, 3600.0))
        ->option_text("SECONDS");
}

// Binds each option to its field in `choices`. An option that is not given leaves its field alone,
// so the defaults are those of the struct, and the defaults named in the help texts must be kept
// in step with them.
void AddOptions(CLI::App& app, Choices& choices) {
    app.add_option("--format", choices.formatName, "Output format: csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->option_text("csv|jsonl");
    // The bounds are unsigned like the field. Zero is turned away here, so a run has at least one
    // job to divide its inputs among.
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
                // CLI11 takes an empty string as a pass and any other text as the reason for
                // refusing the value. A start time that gets past the parser can therefore be read
                // again later without an error path.
                return audio::ParseUtcText(text)
                           ? std::string()
                           : "not a UTC time such as 2026-03-01T12:00:00Z: " + text;
            },
            "UTC")
        ->option_text("UTC");
    AddSubmitOptions(app, choices.submit);
    app.add_option("FILE", choices.files,
                   "Beacon logs or recordings to decode; none, or -, reads a log from standard "
                   "input");
    // The two literals are joined at compile time, so KELMA_VERSION must be a string literal. The
    // flag ends the parse with an exception of exit code 0, which RunCommandLine catches.
    app.set_version_flag("--version", "kelma4-decode " KELMA_VERSION);
    // These numbers are a promise to scripts: change them together with the Exit constants. A
    // shell reports a signal as 128 plus its number, so SIGINT (2) gives 130 and SIGTERM (15)
    // gives 143.
    app.footer(
        "Exit status: 0 when every input was decoded, 1 when an input could not be read,\n"
        "changed while it was read or is the output file (then nothing is written), 2 on a\n"
        "bad option or a --submit that cannot be done, 3 when the output could not be\n"
        "written, 4 when the server did not take every frame (the rest wait in the queue or\n"
        "were set aside). Stopped by SIGINT or SIGTERM\n"
        "(without --rejects), it leaves only whole records in the output and ends by that\n"
        "signal (status 130 or 143 in a shell).");
}

// Turns the checked texts into enums. The parser has let only the listed words through, so the
// last branch of each choice stands for one word: what is not csv is jsonl, and what is neither
// text nor audio is auto.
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

/// Standard output closed in order: a write that failed only now is still a failure.
int EndOutput(int status) {
    // Closing flushes what stdio still holds, so a full disk may show only here and turn a status
    // of 0 or 1 into 3. EPIPE means the reader has gone, which is no failure, and the status
    // stays. A run that already failed on its output is not closed or reported a second time.
    if (status != ExitOutputFailed && std::fclose(stdout) != 0 && errno != EPIPE) {
        std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", std::strerror(errno));
        return ExitOutputFailed;
    }
    return status;
}

/// A run that shares its frames: every reason it cannot is told before anything is decoded.
/// The frames go to the submission as they are decoded; the records are unaffected, except
/// that a dry run's requests take their place on standard output.
int DecodeAndShare(const SubmitRequest& request, RunOptions options,
                   const SubmissionMaker& makeSubmission) {
    // An empty maker is the default argument of RunCommandLine, and calling it would throw.
    if (!makeSubmission) {
        std::fputs(
            "kelma4-decode: this kelma4-decode was built without Qt Network and "
            "cannot share frames\n",
            stderr);
        return ExitUsage;
    }
    // An empty text means that nothing stands in the way. This comes before the submission is
    // made, so a refused run never creates one.
    const std::string refusal =
        WhyFramesCannotBeShared(options.files, options.input, options.start);
    if (!refusal.empty()) {
        std::fprintf(stderr, "kelma4-decode: %s\n", refusal.c_str());
        return ExitUsage;
    }
    const std::unique_ptr<FrameSubmission> submission = makeSubmission(request);
    if (submission == nullptr) {
        return ExitUsage;
    }
    // The reference to the local submission holds because decoding ends before this function
    // returns. Setting onFrame also sends RunBatchDecoder down its general path, one input after
    // another, so the number of jobs has no effect on a sharing run.
    options.onFrame = [&submission](const std::string& line, audio::UnixMilliseconds utc) {
        submission->Add(line, utc);
    };
    // In a dry run standard output belongs to the requests, so the records are still produced but
    // thrown away.
    std::FILE* records = request.dryRun ? std::fopen("/dev/null", "w") : stdout;
    if (records == nullptr) {
        std::fprintf(stderr, "kelma4-decode: cannot open /dev/null: %s\n", std::strerror(errno));
        return ExitOutputFailed;
    }
    const int decoded = RunBatchDecoder(options, records);
    // Only the stream opened above is closed here; standard output must stay open for Finish and
    // is closed by EndOutput.
    if (records != stdout) {
        std::fclose(records);
    }
    // Called whatever the decoding returned, so that frames from the inputs that could be read are
    // still shared when another input failed. The decoding status wins: 1 from decoding and 4 from
    // sharing give 1. EndOutput comes last, since Finish may still print.
    const int shared = submission->Finish();
    return EndOutput(decoded != ExitOk ? decoded : shared);
}

}  // namespace

// Parses, fills in the default input and ignores SIGPIPE before any output is written, then takes
// either the sharing run or the plain one. Both end in EndOutput once they have decoded, so a late
// write error reaches the exit status.
int RunCommandLine(int argc, char** argv, const SubmissionMaker& makeSubmission) {
    CLI::App app{
        "Decodes KELMA-4 CW beacon logs and recordings into one record per telemetry frame.",
        "kelma4-decode"};
    Choices choices;
    AddOptions(app, choices);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also leaves the parse by exception for help and version; exit code 0 tells these
        // from a real error, and app.exit prints their text.
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version
        }
        // The message can quote what the user typed, so it goes through TerminalText like the file
        // names in other messages.
        std::fprintf(stderr,
                     "kelma4-decode: %s\nUsage: kelma4-decode [--format csv|jsonl] [FILE...]\n"
                     "  for recordings also: [--input auto|text|audio] [--transcript] "
                     "[--tone HZ] [--wpm N] [--start UTC]\n"
                     "  to share frames: [--submit URL] [--submit-dry-run] [--call-sign CALL] "
                     "[--locator LOCATOR] [--norad-id N]\n"
                     "Try 'kelma4-decode --help' for more information.\n",
                     TerminalText(error.what()).c_str());
        return ExitUsage;
    }
    // The decoder knows standard input by the name "-", so an empty list needs no case of its own
    // further on.
    if (choices.files.empty()) {
        choices.files.emplace_back("-");
    }

    // A closed pipe shows as EPIPE on the write, so that the run ends in order, not by signal.
    std::signal(SIGPIPE, SIG_IGN);

    // The other sharing options, such as a call sign alone, do not start a sharing run.
    if (!choices.submit.server.empty() || choices.submit.dryRun) {
        return DecodeAndShare(choices.submit, RunOptionsOf(choices), makeSubmission);
    }
    return EndOutput(RunBatchDecoder(RunOptionsOf(choices), stdout));
}

}  // namespace kelma::cli
