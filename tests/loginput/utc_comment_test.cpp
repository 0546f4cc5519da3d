// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// A saved transcript's `# utc` comment lines: which lines are one, and that the log reader
// passes them over without taking them for frames or for damaged beacon lines.

#include "loginput/utc_comment.h"

#include "decoder/payload_scanner.h"
#include "loginput/beacon_log_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelma {
namespace {

/// 2026-03-01T12:00:03.250Z in milliseconds since 1970.
constexpr std::int64_t NoonAndABit = 1772366403250;

// A row is a line without its line end and the moment it states, in milliseconds since 1970, or
// nothing when the line is not a comment.
struct CommentCase {
    const char* name;
    std::u16string_view line;
    std::optional<std::int64_t> utc;
    friend void PrintTo(const CommentCase& row, std::ostream* out) { *out << row.name; }
};

// Zero and -1 are real moments here, the epoch and the millisecond before it, so only an empty
// optional can say that a line is no comment. The refused rows each miss the form or the calendar
// in one respect, such as 29 February in 2026, which the 2028 row shows to be a matter of the year
// and not of the day.
const CommentCase CommentCases[] = {
    {"AsWritten", u"# utc 2026-03-01T12:00:03.250Z", NoonAndABit},
    {"StartOfTheEpoch", u"# utc 1970-01-01T00:00:00.000Z", 0},
    {"BeforeTheEpoch", u"# utc 1969-12-31T23:59:59.999Z", -1},
    {"LeapDay", u"# utc 2028-02-29T23:59:59.999Z", 1835481599999},
    {"LastMomentOfAYear", u"# utc 9999-12-31T23:59:59.999Z", 253402300799999},
    {"NoLeapDayThatYear", u"# utc 2026-02-29T12:00:00.000Z", std::nullopt},
    {"MonthThirteen", u"# utc 2026-13-01T12:00:00.000Z", std::nullopt},
    {"DayZero", u"# utc 2026-03-00T12:00:00.000Z", std::nullopt},
    {"HourTwentyFour", u"# utc 2026-03-01T24:00:00.000Z", std::nullopt},
    {"MinuteSixty", u"# utc 2026-03-01T12:60:00.000Z", std::nullopt},
    {"LeapSecond", u"# utc 2026-03-01T23:59:60.000Z", std::nullopt},
    {"NoZ", u"# utc 2026-03-01T12:00:03.250", std::nullopt},
    {"NoMilliseconds", u"# utc 2026-03-01T12:00:03Z", std::nullopt},
    {"TwoDigitMilliseconds", u"# utc 2026-03-01T12:00:03.25Z", std::nullopt},
    {"OffsetInsteadOfZ", u"# utc 2026-03-01T12:00:03.250+00", std::nullopt},
    {"SpaceForT", u"# utc 2026-03-01 12:00:03.250Z", std::nullopt},
    {"LowerCaseT", u"# utc 2026-03-01t12:00:03.250Z", std::nullopt},
    {"UpperCaseUtc", u"# UTC 2026-03-01T12:00:03.250Z", std::nullopt},
    {"NoBlankAfterHash", u"#utc 2026-03-01T12:00:03.250Z", std::nullopt},
    {"TabForBlank", u"# utc\t2026-03-01T12:00:03.250Z", std::nullopt},
    {"LeadingBlank", u" # utc 2026-03-01T12:00:03.250Z", std::nullopt},
    {"TrailingBlank", u"# utc 2026-03-01T12:00:03.250Z ", std::nullopt},
    {"FullWidthDigit", u"# utc 2026-03-01T12:00:0\uFF13.250Z", std::nullopt},
    {"ListeningJournalsComment", u"# heard 2026-03-01T12:00:03.250Z", std::nullopt},
    {"PrefixOnly", u"# utc ", std::nullopt},
    {"Empty", u"", std::nullopt},
};

class UtcCommentTest : public testing::TestWithParam<CommentCase> {};

// Comparing optionals checks both at once: that a line is accepted or refused, and that an
// accepted one gives the exact millisecond.
TEST_P(UtcCommentTest, OnlyTheExactFormWithARealMomentIsAComment) {
    EXPECT_EQ(ReadUtcComment(GetParam().line), GetParam().utc);
}

// Runs over the same table, the refused rows included. A comment damaged in one character must not
// turn into a frame, though its digits are also characters that a payload may hold.
TEST_P(UtcCommentTest, NoCommentWholeOrDamagedIsAPayload) {
    PayloadScanner scanner;
    scanner.Append(GetParam().line);
    EXPECT_FALSE(scanner.EndLine());
}

INSTANTIATE_TEST_SUITE_P(Lines, UtcCommentTest, testing::ValuesIn(CommentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The converse of the table: a line the scanner takes as a payload must not be read as a comment.
// The third line even opens with `# utc 2026`, so the prefix alone must not decide.
TEST(UtcComment, NoBeaconLineIsAComment) {
    // Beacon lines as logs hold them, with the call sign, the name, and blanks anywhere.
    for (const std::u16string_view line :
         {u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A", u"00B41E209088807095A3A",
          u"# utc 2026 QX7KVN KELMA 0301T12000325"}) {
        // A new scanner for each line, so that nothing of the line before can count towards this
        // one.
        PayloadScanner scanner;
        scanner.Append(line);
        // The message narrows each UTF-16 unit to a char, which keeps the text because these lines
        // are plain ASCII.
        EXPECT_TRUE(scanner.EndLine()) << std::string(line.begin(), line.end());
        EXPECT_EQ(ReadUtcComment(line), std::nullopt);
    }
}

// One call of a handler, written down so that a whole reading can be compared as a list, with its
// order and its line numbers.
struct Told {
    std::string what;  ///< "payload", "other" or "utc"
    std::int64_t line;
    // Stays 0 for payloads and other lines. The epoch's comment has 0 as well, and `what` tells
    // the two apart.
    std::int64_t utc = 0;
    friend bool operator==(const Told&, const Told&) = default;
    friend void PrintTo(const Told& told, std::ostream* out) {
        *out << told.what << " on line " << told.line << " " << told.utc;
    }
};

/// What the reader tells of `log`, fed a byte at a time and whole, with handlers for other
/// lines and for comments as asked.
std::vector<Told> ReadTold(std::string_view log, bool otherLines, bool comments,
                           std::size_t blockSize) {
    // Declared before the reader, whose handlers hold a reference to it, so that it outlives them.
    std::vector<Told> told;
    BeaconLogReader reader([&](std::u16string_view, std::int64_t line) {
        told.push_back({"payload", line});
    });
    // The handler is left unset rather than set to an empty one, so the tests also cover a reader
    // that nobody asked for other lines.
    if (otherLines) {
        reader.SetOtherLineHandler([&](std::u16string_view, std::int64_t line) {
            told.push_back({"other", line});
        });
    }
    if (comments) {
        reader.SetUtcCommentHandler([&](std::int64_t utc, std::int64_t line) {
            told.push_back({"utc", line, utc});
        });
    }
    // `substr` shortens the last block to what is left: 10 bytes in blocks of 7 go in as 7 and 3.
    // `blockSize` must be above 0, or the loop would not advance.
    for (std::size_t start = 0; start < log.size(); start += blockSize) {
        reader.Feed(log.substr(start, blockSize));
    }
    // Ends the last line when the log does not end it, as with the sixth line of the log below.
    reader.Finish();
    return told;
}

// Reads one log in three block sizes and with either handler left out; what is told may change
// only by the kind nobody asked for.
TEST(BeaconLogReader, TellsCommentsApartAndNeverAsOtherLines) {
    const std::string log =
        "# utc 2026-03-01T12:00:03.250Z\r\n"
        "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n"
        "# utc 2026-03-01T12:00:03.250\r\n"  // damaged: an ordinary line
        "vvv\r\n"
        "# utc 1970-01-01T00:00:00.000Z\n"
        "# utc 2026-03-01T12:00:03.250Z";  // the last line, without its line end
    const std::vector<Told> all{
        {"utc", 1, NoonAndABit}, {"payload", 2},         {"other", 3}, {"other", 4},
        {"utc", 5, 0},           {"utc", 6, NoonAndABit}};
    // Blocks of 1 part every CR from its LF, blocks of 7 cut lines at changing places, and the
    // last size gives the log whole.
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{7}, log.size()}) {
        EXPECT_EQ(ReadTold(log, true, true, blockSize), all) << "blocks of " << blockSize;
        // Takes the comments out of the full list instead of writing a second one, so the
        // remaining entries must keep their numbers: payload 2, others 3 and 4.
        std::vector<Told> noComments = all;
        std::erase_if(noComments, [](const Told& told) { return told.what == "utc"; });
        EXPECT_EQ(ReadTold(log, true, false, blockSize), noComments)
            << "a comment is no other line even when nobody asks for comments";
        std::vector<Told> noOthers = all;
        std::erase_if(noOthers, [](const Told& told) { return told.what == "other"; });
        EXPECT_EQ(ReadTold(log, false, true, blockSize), noOthers);
    }
}

TEST(BeaconLogReader, ReadsCommentsInAWideLog) {
    // UTF-16 little-endian with its mark, as a Windows editor saves a transcript.
    std::string log = "\xFF\xFE";
    // Each ASCII character becomes two bytes, its own value and then a NUL, which is its UTF-16
    // little-endian form.
    for (const char c : std::string_view("# utc 2026-03-01T12:00:03.250Z\r\n# utc x\r\n")) {
        log += c;
        log += '\0';
    }
    // Blocks of 3 do not fit units of 2 bytes: the first holds the mark and the low byte of `#`,
    // and the second begins with that unit's NUL. `# utc x` states no moment and is told as an
    // ordinary line.
    EXPECT_EQ(ReadTold(log, true, true, 3),
              (std::vector<Told>{{"utc", 1, NoonAndABit}, {"other", 2}}));
}

}  // namespace
}  // namespace kelma
