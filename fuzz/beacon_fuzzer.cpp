// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Feeds arbitrary bytes through the log reader, the normaliser and the decoder, and checks
// that the streaming path agrees with the whole-line path wherever the input is cut.

#include "decoder/beacon_line.h"
#include "decoder/payload_scanner.h"
#include "loginput/beacon_log_reader.h"
#include "loginput/utf8_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Found {
    std::u16string payload;
    std::int64_t line;
    bool operator==(const Found&) const = default;
};

std::vector<Found> ReadLog(std::string_view bytes, std::size_t blockSize) {
    std::vector<Found> found;
    kelma::BeaconLogReader reader([&found](std::u16string_view payload, std::int64_t line) {
        kelma::DecodeBeaconLine(payload);
        found.push_back({std::u16string(payload), line});
    });
    for (std::size_t start = 0; start < bytes.size(); start += blockSize) {
        reader.Feed(bytes.substr(start, blockSize));
    }
    reader.Finish();
    return found;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The reader must cut the same lines whatever the block size.
    const std::vector<Found> whole = ReadLog(bytes, bytes.size() + 1);
    Check(ReadLog(bytes, 1 + size % 13) == whole);

    // Treated as one line, the text must normalise the same streamed or whole.
    const std::u16string text = kelma::DecodeUtf8(bytes);
    const std::u16string normalised = kelma::NormaliseBeaconLine(text);
    const std::size_t cut = size == 0 ? 0 : data[0] % (text.size() + 1);
    kelma::PayloadScanner scanner;
    scanner.Append(std::u16string_view(text).substr(0, cut));
    scanner.Append(std::u16string_view(text).substr(cut));
    const bool isPayload = scanner.EndLine();
    Check(isPayload == (normalised.size() == kelma::PayloadLength));
    Check(text.size() >= normalised.size());
    if (isPayload) {
        Check(scanner.Payload() == normalised);
        kelma::DecodeBeaconLine(normalised);
    }
    for (std::size_t width = 0; width <= 3 && width <= text.size(); ++width) {
        kelma::HexFieldValue(std::u16string_view(text).substr(0, width));
    }
    return 0;
}
