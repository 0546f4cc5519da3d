// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "batch_decoder.h"

#include "decoder/beacon_line.h"
#include "export/frame_export.h"
#include "loginput/beacon_log_reader.h"
#include "loginput/log_blocks.h"
#include "reject_report.h"

#include <cstring>
#include <sys/stat.h>

namespace kelma::cli {

// Decodes one open log on the calling thread by joining a line reader to an exporter.
// FeedLogBlocks drives the reader, and for each payload the reader's callback decodes the line and
// appends a record to the output's buffer. After a block is read, a second callback updates the
// progress and flushes a full buffer; a failed flush ends the feed. What is left in the buffer at
// the end stays there for the caller to flush.
std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

InputResult DecodeInput(std::FILE* input, std::string_view name, ExportFormat format,
                        bool reportRejects, OutputStream& output, ProgressMeter& progress) {
    FrameExporter exporter(format, name);
    std::int64_t payloadNumber = 0;
    BeaconLogReader reader([&](std::u16string_view payload, std::int64_t line) {
        const TelemetryFrame values = DecodeBeaconLine(payload);
        // Pre-incremented, so the first payload of the input is number 1; the line number counts
        // separately, since other lines may lie between payloads.
        exporter.Append(output.Buffer(), {line, ++payloadNumber, payload, values});
    });
    if (reportRejects) {
        reader.SetOtherLineHandler([&](std::u16string_view line, std::int64_t number) {
            const std::string message = RejectMessage(name, number, line);
            if (!message.empty()) {
                progress.End();  // a reject on a line of its own, not after the progress
                std::fputs(message.c_str(), stderr);
            }
        });
    }

    progress.Begin(name, RegularFileSize(fileno(input)));
    InputResult result{InputOutcome::Decoded, {}};
    const LogBlocksResult read = FeedLogBlocks(input, reader, [&](std::uint64_t bytesRead) {
        progress.Update(bytesRead);
        return output.FlushIfFull();
    });
    if (read.outcome == LogBlocksOutcome::Stopped) {
        result = {InputOutcome::WriteFailed, output.Error()};
    } else if (read.outcome == LogBlocksOutcome::ReadFailed) {
        // A read can fail without an error number, and strerror(0) would then describe a success.
        result = {InputOutcome::ReadFailed,
                  read.error != 0 ? std::strerror(read.error) : "read error"};
    }
    progress.End();
    return result;
}

}  // namespace kelma::cli
