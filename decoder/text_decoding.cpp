// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "text_decoding.h"

#include "payload_scanner.h"

namespace kelma {

std::int16_t DecodeText(FrameStore& store, std::u16string_view text) {
    constexpr std::u16string_view LineEnd = u"\r\n";
    store.BeginRun();
    PayloadScanner scanner;
    while (!text.empty()) {
        const std::size_t end = text.find(LineEnd);
        scanner.Append(text.substr(0, end));
        if (scanner.EndLine()) {
            StorePayload(store, scanner.Payload());
        }
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + LineEnd.size());
    }
    return store.FrameCount();
}

void StorePayload(FrameStore& store, std::u16string_view payload) {
    if (store.IsFull()) {
        store.CountPayloadNotKept();
    } else {
        store.Append(DecodeBeaconLine(payload));
    }
}

}  // namespace kelma
