// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/fast_log_reader.h"

#include "decoder/beacon_line.h"
#include "loginput/beacon_log_reader.h"
#include "support/awkward_logs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelma {
namespace {

// Checks that FastLogReader finds the same payloads on the same lines as BeaconLogReader, which
// serves as the reference. ReadGeneral and ReadFast turn both readers' results into lists that
// compare directly, and ReadFast also checks the field values of hex payloads on the way. One
// suite varies the block size; another cuts a log into pieces, reads each with its own reader and
// carries the line number from one piece to the next.
struct Found {
    std::u16string payload;
    std::int64_t line;
    friend bool operator==(const Found&, const Found&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Found& found) {
        return out << "line " << found.line;
    }
};

std::vector<Found> ReadGeneral(std::string_view log) {
    std::vector<Found> found;
    BeaconLogReader reader([&found](std::u16string_view payload, std::int64_t line) {
        found.push_back({std::u16string(payload), line});
    });
    reader.Feed(log);
    reader.Finish();
    return found;
}

/// A hex payload's fields must be what the general field reader makes of its characters.
void ExpectFieldsOfPayload(const FoundPayload& found) {
    const std::u16string units = found.Text();
    // ASSERT_EQ needs a void function and leaves only this helper, so the reading goes on after a
    // mismatch.
    for (std::size_t i = 0; i < PayloadLength; ++i) {
        ASSERT_EQ(char16_t(found.hex.text[i]), units[i]) << "line " << found.line;
    }
    // Field k comes from characters 2k and 2k + 1, and the single digits follow from character 16.
    // In 00B41E209088807095A3A, analog field 1 is B4 and digit field 0 is the 9.
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        EXPECT_EQ(found.hex.analogFields[k], HexFieldValue(units.substr(2 * k, 2)));
    }
    for (std::size_t j = 0; j < found.hex.digitFields.size(); ++j) {
        EXPECT_EQ(found.hex.digitFields[j], HexFieldValue(units.substr(16 + j, 1)));
    }
}

/// Reads `log` fed in blocks of `blockSize` bytes, from `position` on.
std::vector<Found> ReadFast(std::string_view log, std::size_t blockSize, LogPosition position,
                            std::int64_t* linesEnded = nullptr) {
    std::vector<Found> found;
    FastLogReader reader(
        [&found](std::span<const FoundPayload> batch) {
            for (const FoundPayload& payload : batch) {
                // Only hex payloads carry field values to compare; others are checked by their
                // text and line alone.
                if (payload.isHex) {
                    ExpectFieldsOfPayload(payload);
                }
                found.push_back({payload.Text(), payload.line});
            }
        },
        position);
    for (std::size_t start = 0; start < log.size(); start += blockSize) {
        reader.Feed(log.substr(start, blockSize));
    }
    reader.Finish();
    // The count is taken after Finish, so that a last line without a line end is in it.
    if (linesEnded != nullptr) {
        *linesEnded = reader.LinesEnded();
    }
    return found;
}

class FastLogReaderAgrees : public testing::TestWithParam<test::AwkwardLog> {};

TEST_P(FastLogReaderAgrees, WithTheGeneralReaderWhereverTheBlocksEnd) {
    const std::string& log = GetParam().bytes;
    const std::vector<Found> expected = ReadGeneral(log);
    // 65 and 4099 are slightly more than multiples of 64, so successive blocks start at shifting
    // offsets. The two largest sizes take most logs in one block.
    for (const std::size_t blockSize :
         {std::size_t{1} << 22, std::size_t{1} << 20, std::size_t{4099}, std::size_t{65},
          std::size_t{7}, std::size_t{1}}) {
        if (blockSize < 64 && log.size() > (1 << 16)) {
            continue;  // the 3 MiB line byte by byte says nothing that 65 does not
        }
        EXPECT_EQ(ReadFast(log, blockSize, {}), expected) << "blocks of " << blockSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, FastLogReaderAgrees, testing::ValuesIn(test::AwkwardLogs()),
                         [](const auto& info) { return info.param.name; });

// The decision is made from at most the first three bytes, which is the length of the UTF-8
// byte-order mark.
bool MayCut(std::string_view log) {
    return MayCutLog(
        {reinterpret_cast<const unsigned char*>(log.data()), std::min<std::size_t>(log.size(), 3)});
}

// CutLog would fail on a log that may not be cut, for example a wide encoding, whose later pieces
// would lack the mark.
std::vector<test::AwkwardLog> LogsThatMayBeCut() {
    std::vector<test::AwkwardLog> logs = test::AwkwardLogs();
    std::erase_if(logs, [](const test::AwkwardLog& log) { return !MayCut(log.bytes); });
    return logs;
}

class CutLog : public testing::TestWithParam<test::AwkwardLog> {};

TEST_P(CutLog, ReadsAsTheWholeLogWhenCutIntoPiecesAtLineFeeds) {
    const std::string& log = GetParam().bytes;
    const std::vector<Found> expected = ReadGeneral(log);
    // Cut after every third line feed: a piece starts where a line does.
    std::vector<Found> found;
    std::int64_t firstLine = 1;
    std::size_t pieceStart = 0;
    std::size_t lineFeeds = 0;
    // The loop runs one step past the last byte so that the rest after the last cut is read too.
    // The size test comes first and keeps log[i] within the log there.
    for (std::size_t i = 0; i <= log.size(); ++i) {
        const bool atCut = i == log.size() || (log[i] == '\n' && ++lineFeeds % 3 == 0);
        if (!atCut) {
            continue;
        }
        // At the end of the log i + 1 would lie beyond it. If the log ends exactly at a cut, the
        // last piece is empty and adds nothing.
        const std::size_t pieceEnd = std::min(i + 1, log.size());
        std::int64_t linesEnded = 0;
        // Cutting behind a line feed never separates a CR LF pair. The second member of the
        // position is true for the first piece only, the one at the start of the log.
        const std::vector<Found> piece =
            ReadFast(std::string_view(log).substr(pieceStart, pieceEnd - pieceStart), 4099,
                     {firstLine, pieceStart == 0}, &linesEnded);
        found.insert(found.end(), piece.begin(), piece.end());
        firstLine += linesEnded;
        pieceStart = pieceEnd;
    }
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Logs, CutLog, testing::ValuesIn(LogsThatMayBeCut()),
                         [](const auto& info) { return info.param.name; });

// The heads that may be cut start with an ASCII character other than NUL or with the whole UTF-8
// mark. An empty head, a leading NUL, a UTF-16 mark, a partial UTF-8 mark and any other non-ASCII
// start are turned down. Heads with a NUL get an explicit length, as the view would otherwise stop
// there.
TEST(MayCutLog, OnlyALogReadOnTheFastPathFromItsStart) {
    const struct {
        std::string_view head;
        bool mayCut;
    } cases[] = {
        {"Q", true},
        {"\r\n", true},
        {"\xEF\xBB\xBF", true},
        {"", false},
        {std::string_view("\0\nQ", 3), false},
        {"\xFF\xFEQ", false},
        {std::string_view("\xFE\xFF\0", 3), false},
        {std::string_view("Q\0X", 3).substr(1), false},
        {"\xC4\xB1Q", false},
        {"\xEF\xBB", false},
        {"\xEF\xBBQ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayCut(c.head), c.mayCut) << testing::PrintToString(std::string(c.head));
    }
}

TEST(FastLogReader, CountsEveryLineOfAPiece) {
    const std::string log = "a\r\nb\rc\n\nQX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\nd";
    std::int64_t linesEnded = 0;
    ReadFast(log, 3, {}, &linesEnded);
    // The ends are those after a, b, c, the blank line and the payload, and the unfinished d
    // counts as the sixth.
    EXPECT_EQ(linesEnded, 6);
}

}  // namespace
}  // namespace kelma
