// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Reads the input as a series of edits of a text box's text, and checks after each that the
// incremental decoder gives exactly what a decode of the whole text gives.

#include "decoder/incremental_text_decoder.h"
#include "decoder/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class FuzzedText : public kelma::IncrementalTextDecoder::TextSource {
  public:
    std::u16string_view Read(std::int64_t position, std::int64_t length) override {
        return std::u16string_view(text).substr(static_cast<std::size_t>(position),
                                                static_cast<std::size_t>(length));
    }
    std::u16string text;
};

/// Units that make and break line ends, words and payloads; other bytes stand for
/// themselves.
char16_t Unit(std::uint8_t byte) {
    constexpr std::u16string_view Units = u"\r\n\u2028\u2029 QX7KVNkelma0A\u00A0\u017F";
    return byte < Units.size() ? Units[byte] : static_cast<char16_t>(byte);
}

std::u16string WithCrLf(std::u16string_view text) {
    std::u16string crLf;
    for (const char16_t unit : text) {
        if (unit == u'\u2028' || unit == u'\u2029') {
            crLf += u"\r\n";
        } else {
            crLf += unit;
        }
    }
    return crLf;
}

void CheckSame(const kelma::IncrementalTextDecoder& decoder, const std::u16string& text,
               kelma::FrameStore& incremental, kelma::FrameStore& whole) {
    const bool sameCount = decoder.Decode(incremental) == kelma::DecodeText(whole, WithCrLf(text));
    if (!sameCount || incremental.PayloadCount() != whole.PayloadCount()) {
        std::abort();
    }
    for (int position = 1; position <= kelma::FrameCapacity; ++position) {
        if (!(incremental.Record(position) == whole.Record(position)) ||
            incremental.Origin(position).Line() != whole.Origin(position).Line() ||
            incremental.Origin(position).Payload() != whole.Origin(position).Payload()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::u16string_view Payload = u"00B41E209088807095A3A";
    FuzzedText text;
    kelma::IncrementalTextDecoder decoder;
    kelma::FrameStore incremental;
    kelma::FrameStore whole;
    std::size_t next = 0;
    // Each edit: two bytes of position, one of units removed, one telling what to insert.
    while (size - next >= 4) {
        const std::size_t position =
            (std::size_t{data[next]} << 8 | data[next + 1]) % (text.text.size() + 1);
        const std::size_t removed =
            std::min<std::size_t>(data[next + 2] % 32, text.text.size() - position);
        const std::uint8_t insert = data[next + 3];
        next += 4;
        std::u16string added;
        if (insert >= 0xF0) {
            // Whole payload lines, so that runs reach the store's capacity.
            for (int line = 0; line < (insert - 0xF0) * 10; ++line) {
                added += Payload;
                added += u"\r\n";
            }
        } else {
            const std::size_t count = std::min<std::size_t>(insert % 16, size - next);
            for (std::size_t i = 0; i < count; ++i) {
                added += Unit(data[next++]);
            }
        }
        text.text.replace(position, removed, added);
        decoder.Edit(text, static_cast<std::int64_t>(position), static_cast<std::int64_t>(removed),
                     static_cast<std::int64_t>(added.size()));
        CheckSame(decoder, text.text, incremental, whole);
    }
    return 0;
}
