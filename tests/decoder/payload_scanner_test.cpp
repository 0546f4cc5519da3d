// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/payload_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace kelma {
namespace {

// Lines that stress the units a word remover holds back when they arrive in parts.
const std::u16string_view Lines[] = {
    u"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A",
    u"KELQX7KVNMA00B41E209088807095A3A",
    u"QX7KVQX7KVN KELMKELMA 00B41E209088807095A",
    u"KKELMA00B41E209088807095A3A",
    u"00B41E209088807095A3AQX7KV",
    u"00B41E209088807095A3",
    u"00B41E209088807095A3AB",
    u"\U00010428 00B41E209088807095A3",
    u"",
};

TEST(PayloadScanner, AgreesWithNormaliseWhereverTheLineIsCut) {
    for (const std::u16string_view line : Lines) {
        const std::u16string normalised = NormaliseBeaconLine(line);
        for (std::size_t cut = 0; cut <= line.size(); ++cut) {
            PayloadScanner scanner;
            scanner.Append(line.substr(0, cut));
            scanner.Append(line.substr(cut));
            const bool isPayload = scanner.EndLine();
            ASSERT_EQ(isPayload, normalised.size() == PayloadLength)
                << "cut at " << cut << " of line " << std::string(line.begin(), line.end());
            if (isPayload) {
                EXPECT_EQ(scanner.Payload(), normalised);
            }
        }
    }
}

TEST(PayloadScanner, StartsEachLineAfresh) {
    PayloadScanner scanner;
    scanner.Append(u"00B41E209088807095A3AQX7");
    EXPECT_FALSE(scanner.EndLine());
    // Joined with the held-back "QX7" of the line before, this would be a payload.
    scanner.Append(u"KVN00B41E209088807095A3A");
    EXPECT_FALSE(scanner.EndLine());
    scanner.Append(u"00B41E209088807095A3A");
    EXPECT_TRUE(scanner.EndLine());
}

TEST(PayloadScanner, FindsPayloadInVeryLongLineOfBlanks) {
    const std::u16string blanks(1 << 20, u' ');
    PayloadScanner scanner;
    scanner.Append(blanks);
    scanner.Append(u"00B41E209088807095A3A");
    scanner.Append(blanks);
    ASSERT_TRUE(scanner.EndLine());
    EXPECT_EQ(scanner.Payload(), u"00B41E209088807095A3A");
}

}  // namespace
}  // namespace kelma
