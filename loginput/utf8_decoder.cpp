// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "utf8_decoder.h"

namespace kelma {

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    const auto append = [&text](char16_t unit) { text.push_back(unit); };
    Utf8Decoder decoder;
    for (const char byte : bytes) {
        decoder.Put(static_cast<unsigned char>(byte), append);
    }
    decoder.Flush(append);
    return text;
}

}  // namespace kelma
