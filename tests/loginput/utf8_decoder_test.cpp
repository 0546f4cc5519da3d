// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace kelma {
namespace {

// A row gives bytes and the UTF-16 text they must become, in one call or byte by byte.
struct Utf8Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
    friend void PrintTo(const Utf8Case& testCase, std::ostream* out) { *out << testCase.name; }
};

class DecodeUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, GivesText) {
    EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().text);
}

// Puts the table through the decoder a byte at a time, as when a log arrives in pieces. The result
// must not depend on where the bytes are parted.
TEST_P(DecodeUtf8Test, GivesSameTextByteByByte) {
    std::u16string text;
    Utf8Decoder decoder;
    const auto append = [&text](char16_t unit) { text.push_back(unit); };
    for (const char byte : GetParam().bytes) {
        decoder.Put(static_cast<unsigned char>(byte), append);
    }
    // Gives out what an unfinished sequence at the end leaves: "1\xF0\x9F" must end in two U+FFFD,
    // and no later byte comes to bring them out.
    decoder.Flush(append);
    EXPECT_EQ(text, GetParam().text);
}

// Each byte of a broken sequence gives its own U+FFFD, so E2 82 before Z gives two and an encoded
// surrogate three. The byte that breaks a sequence is read afresh: in E2 C3 A9 only E2 is lost,
// and C3 A9 still gives U+00E9. Overlong forms are refused although their bits would make a
// character.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8Test,
    testing::Values(Utf8Case{"Ascii", "QX7KVN 00", u"QX7KVN 00"},
                    Utf8Case{"TwoBytes", "\xC3\xA9", u"\u00E9"},
                    Utf8Case{"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
                    Utf8Case{"FourBytes", "\xF0\x9F\x9B\xB0", u"\U0001F6F0"},
                    Utf8Case{"LoneContinuation",
                             "A\x80"
                             "B",
                             u"A\uFFFDB"},
                    Utf8Case{"Latin1Byte", "caf\xE9 00", u"caf\uFFFD 00"},
                    Utf8Case{"TruncatedBeforeAscii", "\xE2\x82Z", u"\uFFFD\uFFFDZ"},
                    Utf8Case{"TruncatedAtEnd", "1\xF0\x9F", u"1\uFFFD\uFFFD"},
                    Utf8Case{"OverlongTwoBytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"InvalidLead",
                             "\xFF"
                             "A",
                             u"\uFFFDA"},
                    Utf8Case{"NewLeadInsideSequence", "\xE2\xC3\xA9", u"\uFFFD\u00E9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
