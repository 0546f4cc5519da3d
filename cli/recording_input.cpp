// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_input.h"

#include "audio/recording_file.h"
#include "decoder/beacon_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kelma::cli {

namespace {

/// The confidence of the least sure character that normalisation keeps: blanks, the call
/// sign and the name are not part of the payload.
double PayloadConfidence(const audio::TranscribedLine& line) {
    constexpr std::size_t HeaderCharacters = 11;  // QX7KVN and KELMA, blanks not counted
    double least = 1;
    std::size_t seen = 0;
    for (std::size_t index = 0; index < line.text.size(); ++index) {
        if (line.text[index] == ' ') {
            continue;
        }
        if (!line.beacon || seen++ >= HeaderCharacters) {
            least = std::min(least, line.confidence[index]);
        }
    }
    return least;
}

}  // namespace

InputResult DecodeRecording(const std::string& path, const audio::DecoderOptions& options,
                            bool transcript, ExportFormat format, OutputStream& output,
                            ProgressMeter& progress) {
    FrameExporter exporter(format, path);
    std::int64_t lineNumber = 0;
    std::int64_t payloadNumber = 0;
    bool writeFailed = false;
    const auto onLine = [&](const audio::TranscribedLine& line) {
        ++lineNumber;
        if (transcript) {
            output.Buffer() += line.text;
            output.Buffer() += '\n';
            return;
        }
        // The same test as for a line of a text log.
        const std::u16string payload =
            NormaliseBeaconLine(std::u16string(line.text.begin(), line.text.end()));
        if (payload.size() != PayloadLength) {
            return;
        }
        const TelemetryFrame values = DecodeBeaconLine(payload);
        exporter.Append(output.Buffer(), {lineNumber, ++payloadNumber, payload, values,
                                          line.startSeconds, PayloadConfidence(line)});
    };
    // The meter counts bytes; a recording's share read is shown as per mille.
    constexpr std::uint64_t Whole = 1000;
    progress.Begin(path, Whole);
    const audio::RecordingResult result =
        audio::DecodeRecordingFile(path, options, onLine, [&](double share) {
            if (share >= 0) {
                progress.Update(static_cast<std::uint64_t>(share * Whole));
            }
            writeFailed = !output.FlushIfFull();
            return !writeFailed;
        });
    progress.End();
    if (writeFailed || !output.FlushIfFull()) {
        return {InputOutcome::WriteFailed, output.Error()};
    }
    if (!result.error.empty()) {
        return {InputOutcome::ReadFailed, result.error};
    }
    return {InputOutcome::Decoded, {}};
}

InputResult CopyInput(std::FILE* input, OutputStream& output) {
    char block[1 << 16];
    while (const std::size_t count = std::fread(block, 1, sizeof block, input)) {
        output.Buffer().append(block, count);
        if (!output.FlushIfFull()) {
            return {InputOutcome::WriteFailed, output.Error()};
        }
    }
    if (std::ferror(input)) {
        return {InputOutcome::ReadFailed, std::strerror(errno)};
    }
    return {InputOutcome::Decoded, {}};
}

}  // namespace kelma::cli
