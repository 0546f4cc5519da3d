// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/log_file.h"

#include "decoder/text_decoding.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <ostream>

namespace kelma {
namespace {

// Checks how a log file is read into a FrameStore and how the info file beside it is named and
// written. The info file tests look above all at what must survive: a folder in its place, and the
// log itself when both names lead to the same file. The reading tests write small logs in various
// encodings and line ends, then check the frames kept, the payloads counted and the times taken
// from comment lines. Failures come back as a FileProblem, and an empty result means success.
struct InfoPathCase {
    const char* name;
    const char* logPath;
    const char* infoPath;
    friend void PrintTo(const InfoPathCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class InfoPathTest : public testing::TestWithParam<InfoPathCase> {};

TEST_P(InfoPathTest, ReplacesTheLastSuffixOfTheFileName) {
    EXPECT_EQ(InfoPath(QString::fromUtf8(GetParam().logPath)),
              QString::fromUtf8(GetParam().infoPath));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoPathTest,
    testing::Values(InfoPathCase{"one_suffix", "/logs/pass12.txt", "/logs/pass12.info"},
                    InfoPathCase{"several_dots", "/logs/pass.old.txt", "/logs/pass.old.info"},
                    InfoPathCase{"dot_in_a_folder_only", "/logs.d/pass", "/logs.d/pass.info"},
                    InfoPathCase{"no_dot_at_all", "pass", "pass.info"},
                    InfoPathCase{"dot_at_the_end", "/logs/pass.", "/logs/pass.info"},
                    InfoPathCase{"own_info_name", "/logs/x.info", "/logs/x.info"}),
    [](const testing::TestParamInfo<InfoPathCase>& info) { return std::string(info.param.name); });

TEST(InfoFileContents, IsTheTitleNoticeRuleAndAnEmptyLine) {
    // The bytes are compared whole, CR LF line ends included, so a change to the wording has to be
    // made here too.
    EXPECT_EQ(InfoFileContents(),
              QByteArray("KELMA-4 CW Telemetry Decoder   Opened with this program; the log "
                         "itself is left unchanged.\r\n"
                         "========================================================\r\n"
                         "\r\n"));
}

class LogFileTest : public test::TempFolderTest {};

TEST_F(LogFileTest, InfoFileReplacesEarlierContentWhole) {
    // The earlier content is longer than the info text, so any part of it that was not removed
    // would show at the end.
    const QString infoPath =
        WriteFile(QStringLiteral("pass.info"), QByteArray(500, 'x') + "\r\nold");
    EXPECT_EQ(WriteInfoFile(infoPath), std::nullopt);
    EXPECT_EQ(Contents(infoPath), InfoFileContents());
    EXPECT_EQ(WriteInfoFile(infoPath), std::nullopt);
    EXPECT_EQ(Contents(infoPath), InfoFileContents()) << "the same bytes at every opening";
}

TEST_F(LogFileTest, InfoFileBlockedByAFolderIsReportedAndTheFolderKept) {
    // The folder is given something inside, so that removing or replacing it would be noticed.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("pass.info/inside")));
    const std::optional<FileProblem> problem =
        WriteInfoFileBeside(WriteFile(QStringLiteral("pass.txt"), "log"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->path, PathOf(QStringLiteral("pass.info")));
    EXPECT_FALSE(problem->reason.isEmpty());
    EXPECT_TRUE(QDir(PathOf(QStringLiteral("pass.info/inside"))).exists());
}

TEST_F(LogFileTest, InfoFileIsNeverWrittenOverItsOwnLog) {
    // The content is a valid beacon line, and the log is named so that its info path is its own
    // path.
    const QByteArray log = "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n";
    const QString logPath = WriteFile(QStringLiteral("x.info"), log);
    const std::optional<FileProblem> problem = WriteInfoFileBeside(logPath);
    ASSERT_TRUE(problem);
    // The reported path is the log's, since that is where the info file would have gone.
    EXPECT_EQ(problem->path, logPath);
    EXPECT_EQ(Contents(logPath), log);
}

TEST_F(LogFileTest, InfoFileIsNeverWrittenOverTheLogThroughALink) {
    const QByteArray log = "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n";
    const QString logPath = WriteFile(QStringLiteral("pass.txt"), log);
    // The two names differ here, so comparing paths as text would miss that both lead to the log.
    // Writing through the link would destroy it.
    ASSERT_TRUE(QFile::link(logPath, PathOf(QStringLiteral("pass.info"))));
    EXPECT_TRUE(WriteInfoFileBeside(logPath));
    EXPECT_EQ(Contents(logPath), log);
}

struct LogCase {
    const char* name;
    QByteArray bytes;
    // Serves as the expected count of both frames and payloads, which agree as long as a log stays
    // within FrameCapacity.
    int frames;
    friend void PrintTo(const LogCase& testCase, std::ostream* out) { *out << testCase.name; }
};

// LogFileTest is already a googletest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ReadLogFileTest : public LogFileTest, public testing::WithParamInterface<LogCase> {};

const QByteArray Beacon = "qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A";

/// `text` as a Windows editor saves "Unicode" text: with the encoding's byte-order mark.
QByteArray WithMark(QStringConverter::Encoding encoding, const QByteArray& text) {
    // The encoder keeps state and writes the mark ahead of its first output only. A new one for
    // each call gives every text exactly one mark.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(QString::fromUtf8(text));
}

TEST_P(ReadLogFileTest, FindsEveryPayloadWhateverEndsItsLines) {
    FrameStore store;
    EXPECT_EQ(ReadLogFile(WriteFile(QStringLiteral("pass.txt"), GetParam().bytes), store),
              std::nullopt);
    // FrameCount tells how many frames are kept and PayloadCount how many were found, so the two
    // checks are not the same.
    EXPECT_EQ(store.FrameCount(), GetParam().frames);
    EXPECT_EQ(store.PayloadCount(), GetParam().frames);
}

// The byte-order mark row starts directly with the beacon, so a mark left in place would make that
// line too long. The wide rows use different line ends, so each kind is also met in units of more
// than one byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLogFileTest,
    testing::Values(
        LogCase{"crlf", Beacon + "\r\nvvv\r\n" + Beacon + "\r\n", 2},
        LogCase{"lone_cr", Beacon + "\r" + Beacon + "\r" + Beacon, 3},
        LogCase{"lone_lf", Beacon + "\n" + Beacon + "\n", 2},
        LogCase{"byte_order_mark", "\xEF\xBB\xBF" + Beacon + "\r\n", 1}, LogCase{"empty", "", 0},
        LogCase{"noise_only", "vvv de QX7KVN\r\n", 0},
        LogCase{"utf16_le", WithMark(QStringConverter::Utf16LE, Beacon + "\r\n" + Beacon), 2},
        LogCase{"utf16_be", WithMark(QStringConverter::Utf16BE, Beacon + "\r\n" + Beacon), 2},
        LogCase{"utf32_le", WithMark(QStringConverter::Utf32LE, Beacon + "\n" + Beacon), 2},
        LogCase{"utf32_be", WithMark(QStringConverter::Utf32BE, Beacon + "\r" + Beacon), 2}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, ReadingGivesTheFramesAPasteOfTheSameLinesGives) {
    // The lines cover mixed and extreme field values, a noise line in between, and a payload of 21
    // single digits without a call sign. That makes three frames in all.
    const QByteArray lines = Beacon + "\r\n" + "QX7KVN KELMA FF 00 80 7F 01 FE 10 EF F 0 8 C 7" +
                             "\r\nnoise\r\n" + "kelma 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 2 3 4 5";
    FrameStore fromLog;
    ASSERT_EQ(ReadLogFile(WriteFile(QStringLiteral("pass.txt"), lines), fromLog), std::nullopt);
    FrameStore fromPaste;
    // The lines are plain ASCII, so the Latin-1 conversion gives the paste the same characters as
    // the file has.
    DecodeText(fromPaste, QString::fromLatin1(lines).toStdU16String());
    ASSERT_EQ(fromLog.FrameCount(), 3);
    ASSERT_EQ(fromPaste.FrameCount(), 3);
    // Frame positions and item numbers both count from 1, so the loops include their upper bounds.
    for (int position = 1; position <= 3; ++position) {
        for (int item = 1; item <= ItemCount; ++item) {
            EXPECT_EQ(fromLog.Record(position).Value(item), fromPaste.Record(position).Value(item))
                << "frame " << position << ", item " << item;
        }
    }
}

TEST_F(LogFileTest, KeepsTheFirstHundredAndCountsTheRest) {
    QByteArray log;
    // The number of lines is well above FrameCapacity, and the last line ends in CR LF, which must
    // not count as a further payload.
    for (int line = 0; line < 250; ++line) {
        log += Beacon + "\r\n";
    }
    FrameStore store;
    ASSERT_EQ(ReadLogFile(WriteFile(QStringLiteral("long.txt"), log), store), std::nullopt);
    EXPECT_EQ(store.FrameCount(), FrameCapacity);
    EXPECT_EQ(store.PayloadCount(), 250);
}

TEST_F(LogFileTest, ASavedTranscriptsCommentsGiveTheirNextLinesTheirTimes) {
    const QByteArray noon = "# utc 2026-03-01T12:00:00.000Z\r\n";
    const QByteArray later = "# utc 2026-03-01T12:00:30.500Z\r\n";
    const QByteArray log = noon + Beacon + "\r\n" +               // lines 1, 2: timed
                           Beacon + "\r\n" +                      // 3: none
                           later + "\r\n" + Beacon + "\r\n" +     // 4 to 6: a blank line between
                           later + "vvv\r\n" + Beacon + "\r\n" +  // 7 to 9: a line between
                           noon + later + Beacon + "\r\n" +       // 10 to 12: the nearer one
                           "# utc 2026-03-01T12:00:30.500\r\n" + Beacon;  // 13, 14: damaged
    FrameStore store;
    // The entry put in beforehand must be gone afterwards: reading replaces the map's content and
    // does not add to it.
    LineUtcTimes times{{99, 1}};
    ASSERT_EQ(ReadLogFile(WriteFile(QStringLiteral("saved.log"), log), store, {}, &times),
              std::nullopt);
    ASSERT_EQ(store.FrameCount(), 6) << "the comments are no frames";
    EXPECT_EQ(store.Origin(6).Line(), 14);
    EXPECT_EQ(times, (LineUtcTimes{{2, 1772366400000}, {12, 1772366430500}}));

    // Without a map to fill, the comments must still be passed over in the same way.
    FrameStore plain;
    ASSERT_EQ(ReadLogFile(WriteFile(QStringLiteral("plain.log"), log), plain), std::nullopt);
    EXPECT_EQ(plain.FrameCount(), 6) << "the same frames when nobody asks for the times";
}

TEST_F(LogFileTest, OnlyTheKeptFramesTimesAreKept) {
    QByteArray log;
    for (int frame = 1; frame <= FrameCapacity + 5; ++frame) {
        log += "# utc 2026-03-01T12:00:00.000Z\n" + Beacon + "\n";
    }
    FrameStore store;
    LineUtcTimes times;
    ASSERT_EQ(ReadLogFile(WriteFile(QStringLiteral("long.log"), log), store, {}, &times),
              std::nullopt);
    ASSERT_EQ(store.FrameCount(), FrameCapacity);
    EXPECT_EQ(times.size(), static_cast<std::size_t>(FrameCapacity));
    EXPECT_EQ(times.rbegin()->first, 2 * FrameCapacity);
}

TEST_F(LogFileTest, UnreadableLogsAreReportedWithTheirPath) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.txt")));
    // A folder exists under its name but cannot be read as a log, so testing for existence alone
    // would not report it.
    for (const QString& name : {QStringLiteral("missing.txt"), QStringLiteral("folder.txt")}) {
        FrameStore store;
        const std::optional<FileProblem> problem = ReadLogFile(PathOf(name), store);
        ASSERT_TRUE(problem) << name.toStdString();
        // The path is the one passed in, which lets a caller show it together with the reason.
        EXPECT_EQ(problem->path, PathOf(name));
        EXPECT_FALSE(problem->reason.isEmpty());
    }
}

}  // namespace
}  // namespace kelma
