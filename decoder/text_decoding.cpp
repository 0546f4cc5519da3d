// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "text_decoding.h"

#include "payload_scanner.h"

namespace kelma {

// Cuts the text at each CR LF and runs the lines through one scanner; those that prove to be
// payloads go to the store with a line number that starts at 1 and counts other lines too.
std::int16_t DecodeText(FrameStore& store, std::u16string_view text) {
    constexpr std::u16string_view LineEnd = u"\r\n";
    store.BeginRun();
    PayloadScanner scanner;
    std::int64_t line = 0;
    while (!text.empty()) {
        const std::size_t end = text.find(LineEnd);
        scanner.Append(text.substr(0, end));
        ++line;
        if (scanner.EndLine()) {
            StorePayload(store, scanner.Payload(), line);
        }
        // With no CR LF left, the rest was the last line; "A\r\n" gives one line, not a second
        // empty one.
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + LineEnd.size());
    }
    return store.FrameCount();
}

void StorePayload(FrameStore& store, std::u16string_view payload, std::int64_t line) {
    if (store.IsFull()) {
        store.CountPayloadNotKept();
    } else {
        store.Append(DecodeBeaconLine(payload), RecordOrigin(line, payload));
    }
}

}  // namespace kelma
