// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelma {
namespace {

using namespace std::string_view_literals;

// A row gives the first bytes of a log, whether the log ends there, and the mark expected. An
// empty `mark` means the bytes do not decide yet, which is a different answer from UTF-8.
struct SniffCase {
    const char* name;
    // The rows write these with `sv`, which keeps NUL bytes. Built from a plain literal, the view
    // would stop at the first NUL, and the UTF-32 BE mark 00 00 FE FF would be an empty head.
    std::string_view head;
    bool atEnd;
    std::optional<ByteOrderMark> mark;
    friend void PrintTo(const SniffCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class SniffByteOrderMarkTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffByteOrderMarkTest, TellsTheEncodingOnceTheBytesDecide) {
    EXPECT_EQ(SniffByteOrderMark(GetParam().head, GetParam().atEnd), GetParam().mark);
}

// The answer when no UTF-16 or UTF-32 mark is found. Its 0 holds even for a head of EF BB BF:
// those three bytes are not counted as a mark here but stay in the text.
constexpr ByteOrderMark Utf8{TextEncoding::Utf8, 0};

// FF FE 00 stands in two rows: while more may come it gives nothing, as another 00 would complete
// the UTF-32 LE mark, and at the end it is UTF-16 LE with a mark of 2 bytes. Leading NULs wait in
// the same way for FE FF, and a fourth NUL settles them as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SniffByteOrderMarkTest,
    ::testing::Values(
        SniffCase{"NothingYet", ""sv, false, std::nullopt}, SniffCase{"EmptyLog", ""sv, true, Utf8},
        SniffCase{"Ascii", "QX7K"sv, false, Utf8},
        SniffCase{"AsciiDecidesAtOnce", "Q"sv, false, Utf8},
        SniffCase{"Utf8MarkIsLeftToTheUtf8Reader", "\xEF\xBB\xBFQ"sv, false, Utf8},
        SniffCase{"Utf16Le", "\xFF\xFEQ\0"sv, false, ByteOrderMark{TextEncoding::Utf16Le, 2}},
        SniffCase{"Utf16Be", "\xFE\xFF\0Q"sv, false, ByteOrderMark{TextEncoding::Utf16Be, 2}},
        SniffCase{"Utf16BeDecidesAfterTwo", "\xFE\xFF"sv, false,
                  ByteOrderMark{TextEncoding::Utf16Be, 2}},
        SniffCase{"Utf32Le", "\xFF\xFE\0\0"sv, false, ByteOrderMark{TextEncoding::Utf32Le, 4}},
        SniffCase{"Utf32Be", "\0\0\xFE\xFF"sv, false, ByteOrderMark{TextEncoding::Utf32Be, 4}},
        // FF FE could begin the UTF-32 LE mark: the next two bytes decide.
        SniffCase{"Utf16LeOrUtf32Le", "\xFF\xFE"sv, false, std::nullopt},
        SniffCase{"Utf16LeOrUtf32LeStill", "\xFF\xFE\0"sv, false, std::nullopt},
        SniffCase{"Utf16LeAtEnd", "\xFF\xFE\0"sv, true, ByteOrderMark{TextEncoding::Utf16Le, 2}},
        SniffCase{"Utf16LeThenNotNul", "\xFF\xFE\0Q"sv, false,
                  ByteOrderMark{TextEncoding::Utf16Le, 2}},
        SniffCase{"NulMayBeginUtf32Be", "\0\0\xFE"sv, false, std::nullopt},
        SniffCase{"NulsThatAreNoMark", "\0\0\0\0"sv, false, Utf8},
        SniffCase{"LoneFfIsUtf8", "\xFFQ"sv, false, Utf8}),
    [](const auto& info) { return std::string(info.param.name); });

struct WideCase {
    const char* name;
    TextEncoding encoding;
    std::string_view bytes;
    // Expected UTF-16 units, with U+FFFD wherever the bytes are not well formed.
    std::u16string_view units;
    friend void PrintTo(const WideCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class WideTextDecoderTest : public ::testing::TestWithParam<WideCase> {};

// Bytes go in singly, so the decoder itself must hold an unfinished unit or a high surrogate from
// one call to the next.
TEST_P(WideTextDecoderTest, DecodesAndReplacesWhatIsNotWellFormed) {
    WideTextDecoder decoder(GetParam().encoding);
    std::u16string units;
    const auto put = [&units](char16_t unit) { units.push_back(unit); };
    for (const char byte : GetParam().bytes) {
        decoder.Put(static_cast<unsigned char>(byte), put);
    }
    // A high surrogate or a cut unit at the very end is known to be incomplete only now. "A\0B" in
    // UTF-16 LE gives A, and the left-over B becomes U+FFFD here.
    decoder.Flush(put);
    EXPECT_EQ(units, GetParam().units);
}

// The pair 3D D8 F0 DE reads little-endian as D83D DEF0, which is 10000 + 3D * 400 + 2F0 = 1F6F0
// in hex. After two high surrogates the first is replaced and the second still pairs. Some
// literals are split because a hex escape takes in each hex digit after it: "\xD8A" would be one
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextDecoderTest,
    ::testing::Values(
        WideCase{"Utf16LeAscii", TextEncoding::Utf16Le, "A\0b\0"sv, u"Ab"},
        WideCase{"Utf16BeBmp", TextEncoding::Utf16Be, "\x00\xE9\x20\xAC"sv, u"\u00E9\u20AC"},
        WideCase{"Utf16LeSurrogatePair", TextEncoding::Utf16Le, "\x3D\xD8\xF0\xDE"sv,
                 u"\U0001F6F0"},
        WideCase{"Utf16LoneHighThenLetter", TextEncoding::Utf16Le,
                 "\x3D\xD8"
                 "A\0"sv,
                 u"\uFFFDA"},
        WideCase{"Utf16LoneHighAtEnd", TextEncoding::Utf16Be, "\xD8\x3D"sv, u"\uFFFD"},
        WideCase{"Utf16LoneLow", TextEncoding::Utf16Be, "\xDE\xF0\0A"sv, u"\uFFFDA"},
        WideCase{"Utf16HighThenHigh", TextEncoding::Utf16Be, "\xD8\x3D\xD8\x3D\xDE\xF0"sv,
                 u"\uFFFD\U0001F6F0"},
        WideCase{"Utf16OddByteAtEnd", TextEncoding::Utf16Le, "A\0B"sv, u"A\uFFFD"},
        WideCase{"Utf32LeAstral", TextEncoding::Utf32Le, "\xF0\xF6\x01\0"sv, u"\U0001F6F0"},
        WideCase{"Utf32BeAscii", TextEncoding::Utf32Be, "\0\0\0A\0\0\0\n"sv, u"A\n"},
        WideCase{"Utf32AboveUnicode", TextEncoding::Utf32Be, "\0\x11\0\0\0\0\0A"sv, u"\uFFFDA"},
        WideCase{"Utf32Surrogate", TextEncoding::Utf32Le, "\0\xD8\0\0"sv, u"\uFFFD"},
        WideCase{"Utf32CutShort", TextEncoding::Utf32Le, "A\0\0\0B\0"sv, u"A\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
