// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The comment lines a saved transcript gives its timed lines: before the right line,
// whatever ends the lines.

#include "session/transcript_utc_comments.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace kelma {
namespace {

constexpr std::int64_t Noon = 1772366400000;  // 2026-03-01T12:00:00.000Z

struct CommentsCase {
    const char* name;
    const char* log;
    std::map<std::int64_t, std::int64_t> times;
    const char* saved;
    friend void PrintTo(const CommentsCase& row, std::ostream* out) { *out << row.name; }
};

const CommentsCase CommentsCases[] = {
    {"NoTimesNoComments", "a\r\nb\r\n", {}, "a\r\nb\r\n"},
    {"EachTimedLine",
     "a\r\nb\r\nc\r\n",
     {{1, Noon}, {3, Noon + 3250}},
     "# utc 2026-03-01T12:00:00.000Z\r\na\r\nb\r\n# utc 2026-03-01T12:00:03.250Z\r\nc\r\n"},
    // The reader ends a line at a lone CR and a lone LF too, and numbers lines so.
    {"LoneCrAndLf",
     "a\rb\nc\r\n",
     {{2, Noon}, {3, Noon}},
     "a\r# utc 2026-03-01T12:00:00.000Z\r\nb\n# utc 2026-03-01T12:00:00.000Z\r\nc\r\n"},
    {"EmptyLineKeepsItsNumber",
     "\r\nb\r\n",
     {{2, Noon}},
     "\r\n# utc 2026-03-01T12:00:00.000Z\r\nb\r\n"},
    {"LastLineWithoutItsEnd", "a\r\nb", {{2, Noon}}, "a\r\n# utc 2026-03-01T12:00:00.000Z\r\nb"},
    // Nothing after the final line end is a line: no comment without a line after it.
    {"NoLineAfterTheLastEnd", "a\r\n", {{2, Noon}}, "a\r\n"},
    {"MomentWithoutSuchAForm", "a\r\n", {{1, 253402300800000}}, "a\r\n"},  // year 10000
};

class TranscriptUtcCommentsTest : public testing::TestWithParam<CommentsCase> {};

TEST_P(TranscriptUtcCommentsTest, GoBeforeTheirLines) {
    const CommentsCase& row = GetParam();
    const QString saved = WithUtcComments(QString::fromLatin1(row.log), [&row](std::int64_t line) {
        const auto found = row.times.find(line);
        return found == row.times.end() ? std::nullopt : std::optional(found->second);
    });
    EXPECT_EQ(saved.toStdString(), row.saved);
}

INSTANTIATE_TEST_SUITE_P(Logs, TranscriptUtcCommentsTest, testing::ValuesIn(CommentsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
