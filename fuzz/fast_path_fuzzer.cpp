// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Checks the fast path against the general one on arbitrary bytes: the same payloads on the
// same lines wherever the blocks end, the same fields, and records byte for byte the same in
// both formats; and the hex payloads held for a later write come back as they went in.

#include "cli/held_payloads.h"
#include "decoder/beacon_line.h"
#include "export/fast_frame_writer.h"
#include "export/frame_export.h"
#include "loginput/beacon_log_reader.h"
#include "loginput/fast_log_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Found {
    std::u16string payload;
    std::int64_t line;
    bool operator==(const Found&) const = default;
};

std::vector<Found> ReadGeneral(std::string_view bytes) {
    std::vector<Found> found;
    kelma::BeaconLogReader reader([&found](std::u16string_view payload, std::int64_t line) {
        found.push_back({std::u16string(payload), line});
    });
    reader.Feed(bytes);
    reader.Finish();
    return found;
}

/// Reads `bytes` on the fast path in blocks of `blockSize`, checking every hex payload's
/// records against the general exporter's on the way.
std::vector<Found> ReadFast(std::string_view bytes, std::size_t blockSize) {
    static kelma::FastFrameWriter FastCsv(kelma::ExportFormat::Csv, "=a,\"\xFF.log");
    static kelma::FastFrameWriter FastJson(kelma::ExportFormat::JsonLines, "a\\\x01.log");
    static kelma::FrameExporter Csv(kelma::ExportFormat::Csv, "=a,\"\xFF.log");
    static kelma::FrameExporter Json(kelma::ExportFormat::JsonLines, "a\\\x01.log");
    std::vector<Found> found;
    std::string fast(4096, '\0');
    std::string general;
    // Nearly everything held goes through the temporary file.
    kelma::cli::HeldPayloads held(1, 64);
    std::vector<kelma::FoundPayload> heldCopies;
    kelma::FastLogReader reader([&](std::span<const kelma::FoundPayload> batch) {
        for (const kelma::FoundPayload& payload : batch) {
            const std::u16string text = payload.Text();
            found.push_back({text, payload.line});
            heldCopies.push_back(payload);
            Check(payload.isHex ? held.AddHex(payload.line, payload.hex)
                                : held.AddRecord(std::string(text.begin(), text.end())));
            if (!payload.isHex) {
                continue;
            }
            for (std::size_t k = 0; k < kelma::AnalogItemCount; ++k) {
                Check(payload.hex.analogFields[k] ==
                      kelma::HexFieldValue(std::u16string_view(text).substr(2 * k, 2)));
            }
            const kelma::TelemetryFrame values = kelma::DecodeBeaconLine(text);
            const auto frame = static_cast<std::int64_t>(found.size());
            for (const auto& pair : {std::pair{&FastCsv, &Csv}, std::pair{&FastJson, &Json}}) {
                general.clear();
                pair.second->Append(general, {payload.line, frame, text, values});
                const char* end = pair.first->Write(fast.data(), payload.line, frame, payload.hex);
                Check(std::string_view(fast.data(), static_cast<std::size_t>(end - fast.data())) ==
                      general);
                Check(pair.first->RecordLength(payload.line, frame, payload.hex) == general.size());
            }
        }
    });
    for (std::size_t start = 0; start < bytes.size(); start += blockSize) {
        reader.Feed(bytes.substr(start, blockSize));
    }
    reader.Finish();
    std::size_t next = 0;
    Check(held.ForEach(
        [&](std::int64_t line, const kelma::HexPayload& payload) {
            const kelma::FoundPayload& in = heldCopies.at(next++);
            Check(in.isHex && in.line == line && in.hex.text == payload.text &&
                  in.hex.analogFields == payload.analogFields &&
                  in.hex.digitFields == payload.digitFields);
            return true;
        },
        [&](std::string_view record) {
            const std::u16string text = heldCopies.at(next++).Text();
            Check(record == std::string(text.begin(), text.end()));
            return true;
        }));
    Check(next == heldCopies.size());
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<Found> general = ReadGeneral(bytes);
    Check(ReadFast(bytes, bytes.size() + 1) == general);
    Check(ReadFast(bytes, 1 + size % 67) == general);
    return 0;
}
