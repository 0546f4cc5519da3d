// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Payloads held for later come back as they went in, whether they stayed in memory or went
// to the temporary file, records longer than a block of it included.

#include "cli/held_payloads.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace kelma::cli {
namespace {

struct Hex {
    std::int64_t line;
    std::string text;
    friend bool operator==(const Hex&, const Hex&) = default;
};
using Entry = std::variant<Hex, std::string>;

/// A hex payload as the fast reader leaves it: the text, its fields, zeros after the text.
HexPayload PayloadFrom(const std::string& text) {
    HexPayload payload;
    const auto nibble = [&text](std::size_t i) {
        return static_cast<std::uint8_t>(std::stoi(text.substr(i, 1), nullptr, 16));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        payload.text[i] = text[i];
    }
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        payload.analogFields[k] = static_cast<std::uint8_t>(nibble(2 * k) << 4 | nibble(2 * k + 1));
    }
    for (std::size_t j = 0; j < payload.digitFields.size(); ++j) {
        payload.digitFields[j] = nibble(2 * AnalogItemCount + j);
    }
    return payload;
}

std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    std::int64_t line = 7;
    const std::string digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < 20000; ++i) {
        // Steps of one line, of more than a byte holds, and of more than four bytes hold.
        line += i % 97 == 0 ? 300 : i % 1001 == 0 ? (std::int64_t{1} << 40) : 1 + i % 3;
        std::string text;
        for (std::size_t c = 0; c < PayloadLength; ++c) {
            text += digits[(i * 7 + c * 13) % 16];
        }
        entries.emplace_back(Hex{line, text});
        if (i % 5000 == 17) {
            entries.emplace_back(std::string(i == 17 ? (3u << 20) + 5 : 40, 'r'));
        }
    }
    return entries;
}

class HeldPayloadsComeBack : public testing::TestWithParam<std::size_t> {};

TEST_P(HeldPayloadsComeBack, InOrderAndWhole) {
    const std::vector<Entry> entries = Entries();
    HeldPayloads held(7, GetParam());
    for (const Entry& entry : entries) {
        if (const Hex* hex = std::get_if<Hex>(&entry)) {
            ASSERT_TRUE(held.AddHex(hex->line, PayloadFrom(hex->text)));
        } else {
            ASSERT_TRUE(held.AddRecord(std::get<std::string>(entry)));
        }
    }
    std::vector<Entry> back;
    const bool read = held.ForEach(
        [&back](std::int64_t line, const HexPayload& payload) {
            const HexPayload again = PayloadFrom(std::string(payload.text.data(), PayloadLength));
            EXPECT_EQ(payload.text, again.text);  // nothing after the text
            EXPECT_EQ(payload.analogFields, again.analogFields);
            EXPECT_EQ(payload.digitFields, again.digitFields);
            back.emplace_back(Hex{line, std::string(payload.text.data(), PayloadLength)});
            return true;
        },
        [&back](std::string_view record) {
            back.emplace_back(std::string(record));
            return true;
        });
    EXPECT_TRUE(read);
    EXPECT_EQ(held.Error(), 0);
    ASSERT_EQ(back.size(), entries.size());
    EXPECT_TRUE(back == entries);
}

// All in memory; a few blocks of the file and the rest in memory; nearly all in the file.
INSTANTIATE_TEST_SUITE_P(MemoryLimits, HeldPayloadsComeBack,
                         testing::Values(std::size_t{64} << 20, std::size_t{1} << 20,
                                         std::size_t{64}));

TEST(HeldPayloads, AHandlerThatStopsEndsTheWalk) {
    HeldPayloads held(1, 64);
    for (std::int64_t line = 2; line < 1000; ++line) {
        ASSERT_TRUE(held.AddHex(line, PayloadFrom("0123456789ABCDEF01234")));
    }
    int seen = 0;
    EXPECT_FALSE(held.ForEach([&seen](std::int64_t, const HexPayload&) { return ++seen < 10; },
                              [](std::string_view) { return true; }));
    EXPECT_EQ(seen, 10);
}

}  // namespace
}  // namespace kelma::cli
