// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Feeds arbitrary bytes through the log reader, the normaliser and the decoder, and checks
// that the streaming path agrees with the whole-line path wherever the input is cut, that
// the fast normaliser agrees with the plain reference one, and that the same text read as
// UTF-16 or UTF-32 gives what it gives as UTF-8.

#include "decoder/beacon_line.h"
#include "decoder/payload_scanner.h"
#include "loginput/beacon_log_reader.h"
#include "loginput/utf8_decoder.h"
#include "tests/support/reference_encoding.h"
#include "tests/support/reference_normaliser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kelma::TextEncoding;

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

/// The input's bytes taken two at a time as UTF-16 units: unlike text decoded from UTF-8,
/// these hold lone surrogates too.
std::u16string AsUtf16Units(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t blockSize = 1 + size % 13;

    // The reader must cut the same lines whatever the block size.
    const std::vector<Found> whole = ReadLog(bytes, bytes.size() + 1);
    Check(ReadLog(bytes, blockSize) == whole);

    // Treated as one line, the text must normalise the same streamed or whole, and as the
    // reference normaliser does it.
    const std::u16string text = kelma::DecodeUtf8(bytes);
    const std::u16string normalised = kelma::NormaliseBeaconLine(text);
    Check(normalised == kelma::reference::NormaliseBeaconLine(text));
    const std::u16string units = AsUtf16Units(bytes);
    Check(kelma::NormaliseBeaconLine(units) == kelma::reference::NormaliseBeaconLine(units));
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

    // The same text in every encoding, each with its mark, gives the payloads of its UTF-8.
    // Only UTF-16 LE text that starts with U+0000 cannot be told from UTF-32 LE.
    const std::u32string codePoints = kelma::reference::ToCodePoints(text);
    const std::vector<Found> asUtf8 =
        ReadLog(kelma::reference::EncodeText(codePoints, TextEncoding::Utf8, true), blockSize);
    for (const TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be,
                                        TextEncoding::Utf32Le, TextEncoding::Utf32Be}) {
        if (encoding == TextEncoding::Utf16Le && codePoints.starts_with(U'\0')) {
            continue;
        }
        Check(ReadLog(kelma::reference::EncodeText(codePoints, encoding, true), blockSize) ==
              asUtf8);
    }

    // The input itself as the body of a UTF-16 log, lone surrogates and an odd byte included,
    // against its reference decoding written as UTF-8. Big-endian: after FF FE, two NULs
    // would announce UTF-32.
    const std::u32string fromUtf16 = kelma::reference::DecodeUtf16(bytes, true);
    Check(ReadLog("\xFE\xFF" + std::string(bytes), blockSize) ==
          ReadLog(kelma::reference::EncodeText(fromUtf16, TextEncoding::Utf8, true), blockSize));
    return 0;
}
