// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/beacon_log_reader.h"

#include "tests/support/reference_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelma {
namespace {

using namespace std::string_view_literals;

// Checks which lines of a log BeaconLogReader reports as payloads, and under which line numbers.
// Read feeds the log in blocks of a chosen size, calls Finish and collects what the callback
// receives. The table logs are read with several block sizes, so a line end, byte-order mark or
// character cut between two blocks has to give the same finds as an uncut one. Wide encodings are
// compared with the UTF-8 reading of the same text.
constexpr std::string_view A = "qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A";
constexpr std::string_view B = "QX7KVN KELMA FF FF FF FF FF FF FF FF F F F F F";

// Equality covers payload and line, while a failure message prints the line alone. Lines count
// from 1.
struct Found {
    std::u16string payload;
    std::int64_t line;
    friend bool operator==(const Found&, const Found&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Found& found) {
        return out << "line " << found.line;
    }
};

const Found FoundA{u"00B41E209088807095A3A", 0};
const Found FoundB{u"FFFFFFFFFFFFFFFFFFFFF", 0};

Found At(Found found, std::int64_t line) {
    found.line = line;
    return found;
}

/// Reads `log` fed in blocks of `blockSize` bytes.
std::vector<Found> Read(std::string_view log, std::size_t blockSize) {
    std::vector<Found> found;
    BeaconLogReader reader([&found](std::u16string_view payload, std::int64_t line) {
        // The payload arrives as a view, so it is copied into a string of its own before the
        // callback returns.
        found.push_back({std::u16string(payload), line});
    });
    // An empty log makes no Feed call at all, only Finish. The last block may be shorter, as
    // substr stops at the end of the log.
    for (std::size_t start = 0; start < log.size(); start += blockSize) {
        reader.Feed(log.substr(start, blockSize));
    }
    // A last line without a line end can only be judged here, since until then a further byte
    // could still make it too long.
    reader.Finish();
    return found;
}

// Keeping the parts apart stops a hex escape such as \xBF from swallowing the hex digits that
// follow it. Views also carry their length, so a part may contain NUL bytes.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

struct LogCase {
    const char* name;
    std::string log;
    std::vector<Found> found;
    friend void PrintTo(const LogCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class BeaconLogReaderTest : public testing::TestWithParam<LogCase> {};

TEST_P(BeaconLogReaderTest, FindsPayloadsWithTheirLines) {
    // Every block size, down to single bytes, must cut the same lines.
    for (const std::size_t blockSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        EXPECT_EQ(Read(GetParam().log, blockSize), GetParam().found) << "blocks of " << blockSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, BeaconLogReaderTest,
    testing::Values(
        LogCase{"Empty", "", {}},
        LogCase{"CrLf", Join({A, "\r\n", B, "\r\n"}), {At(FoundA, 1), At(FoundB, 2)}},
        LogCase{"LoneCr", Join({A, "\r", B, "\r"}), {At(FoundA, 1), At(FoundB, 2)}},
        LogCase{"LoneLf", Join({A, "\n", B, "\n"}), {At(FoundA, 1), At(FoundB, 2)}},
        LogCase{"LfCrIsTwoLineEnds", Join({A, "\n\r", B}), {At(FoundA, 1), At(FoundB, 3)}},
        LogCase{"CrCrLfIsTwoLineEnds", Join({A, "\r\r\n", B}), {At(FoundA, 1), At(FoundB, 3)}},
        LogCase{"MixedLineEnds",
                Join({A, "\r\nnoise\n", B, "\r", A}),
                {At(FoundA, 1), At(FoundB, 3), At(FoundA, 4)}},
        LogCase{"LastLineWithoutEnd", Join({"vvv\r\n", A}), {At(FoundA, 2)}},
        LogCase{"BlankLinesCount", Join({"\n\n\n", A, "\n"}), {At(FoundA, 4)}},
        LogCase{"ByteOrderMarkDropped",
                Join({"\xEF\xBB\xBF", "00B41E209088807095A3A"}),
                {At(FoundA, 1)}},
        LogCase{"ByteOrderMarkOnlyAtStart",
                Join({A, "\n\xEF\xBB\xBF", "00B41E209088807095A3A"}),
                {At(FoundA, 1)}},
        // An invalid byte is a character of its own, so it makes the line 22 long here...
        LogCase{"InvalidByteCounts", Join({A, "\xE9"}), {}},
        // ...and a truncated sequence never swallows the line end after it.
        LogCase{"TruncatedSequenceBeforeLineEnd", Join({"\xE2\x82\n", A}), {At(FoundA, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeaconLogReader, FindsPayloadInLineOfManyMegabytesOfBlanks) {
    // With 8 MiB of blanks on either side, the payload's line spans more than 256 blocks of 64
    // KiB, so neither a fixed line buffer nor a length limit would find it.
    const std::string blanks(8 << 20, ' ');
    const std::string log = Join({"vvv\n", blanks, A, blanks, "\n", B});
    EXPECT_EQ(Read(log, 1 << 16), (std::vector<Found>{At(FoundA, 2), At(FoundB, 3)}));
}

struct EncodingCase {
    const char* name;
    TextEncoding encoding;
    bool withMark;
    friend void PrintTo(const EncodingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class BeaconLogReaderEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(BeaconLogReaderEncodingTest, SameLinesGiveSamePayloadsAsUtf8) {
    // Lower case that upper-cases outside ASCII, a character beyond the BMP, a U+FEFF that is
    // no mark, and every kind of line end.
    const std::u32string text =
        U"vvv de qx7kvn \U0001F6F0\r\n"
        U"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n"
        U"\u00E900B41E209088807095A3\n"
        U"\uFEFF00B41E209088807095A3\r"
        U"\U0001F6F00B41E209088807095A3\r\r\n"
        U"QX7KVN KELMA FF FF FF FF FF FF FF FF F F F F F";
    const std::string utf8 = reference::EncodeText(text, TextEncoding::Utf8, false);
    const std::vector<Found> expected = Read(utf8, utf8.size());
    // An assertion rather than an expectation, because the next check indexes the list.
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(expected[1].payload, u"\u00C900B41E209088807095A3");

    const std::string log = reference::EncodeText(text, GetParam().encoding, GetParam().withMark);
    // Odd block sizes end inside the two-byte and four-byte units of the wide encodings, and also
    // between the bytes of a mark.
    for (const std::size_t blockSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4096}}) {
        EXPECT_EQ(Read(log, blockSize), expected) << "blocks of " << blockSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, BeaconLogReaderEncodingTest,
                         testing::Values(EncodingCase{"Utf8", TextEncoding::Utf8, false},
                                         EncodingCase{"Utf8WithMark", TextEncoding::Utf8, true},
                                         EncodingCase{"Utf16Le", TextEncoding::Utf16Le, true},
                                         EncodingCase{"Utf16Be", TextEncoding::Utf16Be, true},
                                         EncodingCase{"Utf32Le", TextEncoding::Utf32Le, true},
                                         EncodingCase{"Utf32Be", TextEncoding::Utf32Be, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the lone surrogate case the unit D83D is followed by a line feed instead of its second half,
// so it becomes one U+FFFD and completes 20 digits to 21. The sv suffix keeps the NUL that is the
// line feed's upper byte. In Utf32BeCrLfAcrossBlocks the LF takes bytes 12 to 15, so blocks of 7
// cut it at byte 14.
INSTANTIATE_TEST_SUITE_P(
    WideEncodings, BeaconLogReaderTest,
    testing::Values(
        // Without a mark, UTF-16 is not recognised: its NULs make every line too long.
        LogCase{"Utf16WithoutMarkIsNotGuessed",
                reference::EncodeText(U"00B41E209088807095A3A", TextEncoding::Utf16Le, false),
                {}},
        LogCase{"MarkAloneIsAnEmptyLog", "\xFF\xFE", {}},
        LogCase{"Utf16LoneSurrogateCountsAsOneCharacter",
                Join({"\xFF\xFE",
                      reference::EncodeText(U"00B41E209088807095A3", TextEncoding::Utf16Le, false),
                      "\x3D\xD8\n\0"sv}),
                {At(Found{u"00B41E209088807095A3\uFFFD", 0}, 1)}},
        LogCase{
            "Utf32BeCrLfAcrossBlocks",
            reference::EncodeText(U"x\r\n00B41E209088807095A3A\r\n", TextEncoding::Utf32Be, true),
            {At(FoundA, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
