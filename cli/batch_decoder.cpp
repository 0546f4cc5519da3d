// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "batch_decoder.h"

#include "decoder/beacon_line.h"
#include "export/frame_export.h"
#include "loginput/beacon_log_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace kelma::cli {

namespace {

std::optional<std::uint64_t> RegularFileSize(std::FILE* input) {
    struct stat status {};
    if (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

InputResult DecodeInput(std::FILE* input, std::string_view name, ExportFormat format,
                        OutputStream& output, ProgressMeter& progress) {
    FrameExporter exporter(format, name);
    std::int64_t payloadNumber = 0;
    BeaconLogReader reader([&](std::u16string_view payload, std::int64_t line) {
        const TelemetryFrame values = DecodeBeaconLine(payload);
        exporter.Append(output.Buffer(), {line, ++payloadNumber, payload, values});
    });

    progress.Begin(name, RegularFileSize(input));
    std::array<char, 1 << 16> block{};
    std::uint64_t bytesRead = 0;
    InputResult result{InputOutcome::Decoded, {}};
    for (;;) {
        errno = 0;
        const std::size_t count = std::fread(block.data(), 1, block.size(), input);
        reader.Feed({block.data(), count});
        bytesRead += count;
        progress.Update(bytesRead);
        if (!output.FlushIfFull()) {
            result = {InputOutcome::WriteFailed, output.Error()};
            break;
        }
        if (count < block.size()) {
            if (std::ferror(input) != 0) {
                result = {InputOutcome::ReadFailed,
                          errno != 0 ? std::strerror(errno) : "read error"};
            } else {
                reader.Finish();
            }
            break;
        }
    }
    progress.End();
    return result;
}

}  // namespace kelma::cli
