// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/live_log.h"

#include "decoder/text_decoding.h"
#include "support/payload_lines.h"
#include "support/small_tmpfs.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kelma {
namespace {

/// Three lines of a listening, each with one payload, heard ten seconds apart.
class LiveLogTest : public test::TempFolderTest {
  protected:
    // Fills the store with the records that the tests below write to logs; line and record numbers
    // both count from 1.
    void SetUp() override { DecodeText(m_store, test::Lines(3)); }

    // Collects the store's records that came from the given line, in store order, and hands them
    // to the log in a single call. A line without records gives an empty list. The result is the
    // log's own: nothing on success, otherwise the problem.
    std::optional<QString> AppendLine(LiveLog& log, std::int64_t line) const {
        std::vector<LineFrame> frames;
        for (int position = 1; position <= m_store.FrameCount(); ++position) {
            const RecordOrigin& origin = m_store.Origin(position);
            if (origin.Line() == line) {
                LineFrame& frame = frames.emplace_back();
                frame.line = line;
                frame.number = position;
                std::copy(origin.Payload().begin(), origin.Payload().end(), frame.payload.begin());
                frame.values = m_store.Record(position);
                // Positions count from 1 and the array from 0, so record 3 takes m_heard[2]. The
                // store must not hold more records than m_heard has entries.
                frame.heard = m_heard[static_cast<std::size_t>(position - 1)];
            }
        }
        // The same source name as the exporter gets in Exported, so that the log and the export
        // can be compared byte for byte.
        return log.AppendLine(frames, u"-");
    }

    /// What the export writes for records `first` to `last` (CSV: its header first).
    QByteArray Exported(int first, int last, ExportFormat format = ExportFormat::Csv,
                        const LiveLogStation& station = {}) const {
        // Goes through the real exporter, so the tests ask that a log equals an export and need no
        // copy of the format here.
        FrameExporter exporter(format, "-");
        exporter.SetStation(station.callSign.toStdU16String(), station.locator.toStdU16String());
        std::string out = format == ExportFormat::Csv ? CsvHeader() : std::string();
        // With `last` below `first` the loop does not run: Exported(1, 0) is the bare CSV header,
        // which the tests use to measure the header and cut it off.
        for (int position = first; position <= last; ++position) {
            AppendStoreRecord(exporter, out, m_store, position, m_heard);
        }
        return QByteArray::fromStdString(out);
    }

    static std::unique_ptr<LiveLog> Opened(const QString& path,
                                           const LiveLogStation& station = {}) {
        // A problem is reported as a failure but does not stop the test, and the log may then be
        // null, so callers check the pointer before using it.
        LiveLogOpening opening = LiveLog::Open(path, station);
        EXPECT_EQ(opening.problem, QString());
        return std::move(opening.log);
    }

    FrameStore m_store;
    // The first and third values step by the same ten seconds, once in seconds (1.5 to 11.5) and
    // once in milliseconds (a step of 10'000).
    const std::array<HeardRecord, 3> m_heard{{{1.5, 0.9, 1'772'366'401'500},
                                              {11.5, 0.8, 1'772'366'411'500},
                                              {21.5, 1.0, 1'772'366'421'500}}};
};

TEST_F(LiveLogTest, HeaderIsWrittenOnceAndTheSameFileOpenedAgainIsAppendedTo) {
    const QString path = PathOf(QStringLiteral("pass.csv"));
    {
        // The inner block closes this log before the file is opened a second time.
        const std::unique_ptr<LiveLog> log = Opened(path);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(Contents(path), Exported(1, 0)) << "the header before the first frame";
        ASSERT_EQ(AppendLine(*log, 1), std::nullopt);
        EXPECT_EQ(Contents(path), Exported(1, 1)) << "on disk as soon as it is appended";
        EXPECT_EQ(log->Count(), 1);
    }
    const std::unique_ptr<LiveLog> again = Opened(path);
    ASSERT_NE(again, nullptr);
    // The count is of records appended through this object, not of those already in the file.
    EXPECT_EQ(again->Count(), 0);
    ASSERT_EQ(AppendLine(*again, 2), std::nullopt);
    ASSERT_EQ(AppendLine(*again, 3), std::nullopt);
    EXPECT_EQ(Contents(path), Exported(1, 3)) << "one header, the records in order";
    EXPECT_EQ(again->Count(), 2);
    // A line with no frame adds nothing.
    ASSERT_EQ(AppendLine(*again, 9), std::nullopt);
    EXPECT_EQ(again->Count(), 2);
}

// One file to open and what must come of it. `after` is looked at only when `opens` is true; a
// refused file is compared with `before`.
struct OpenCase {
    const char* name;
    const char* fileName;
    /// What the file holds before, none for no file; "<header>" and "<record>" stand for the
    /// export's.
    std::optional<QByteArray> before;
    bool opens;
    /// What it holds after opening; the same as before when it is refused.
    QByteArray after;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const OpenCase& row, std::ostream* out) {
    *out << row.name;
}

class LiveLogOpenTest : public LiveLogTest, public testing::WithParamInterface<OpenCase> {
  protected:
    // Puts real exported text in place of the marks. The text is taken by value because replace()
    // changes it in place.
    QByteArray Expand(QByteArray text) const {
        const bool jsonLines = QString::fromLatin1(GetParam().fileName).endsWith(".jsonl");
        // Exported has no header for JSON Lines, but for CSV it has one, so its length,
        // Exported(1, 0).size(), is cut from the front to leave the record alone.
        const QByteArray record = jsonLines ? Exported(1, 1, ExportFormat::JsonLines)
                                            : Exported(1, 1).mid(Exported(1, 0).size());
        return text.replace("<header>", Exported(1, 0)).replace("<record>", record);
    }
};

TEST_P(LiveLogOpenTest, OnlyAFileThatIsSuchALogIsWritten) {
    const OpenCase& row = GetParam();
    const QString path = PathOf(QString::fromLatin1(row.fileName));
    if (row.before) {
        WriteFile(QString::fromLatin1(row.fileName), Expand(*row.before));
    }
    const LiveLogOpening opening = LiveLog::Open(path, {});
    EXPECT_EQ(opening.log != nullptr, row.opens) << opening.problem.toStdString();
    EXPECT_EQ(opening.problem.isEmpty(), row.opens);
    // A refused file must be untouched. Where there was none before, the expected text is
    // "<unreadable>", which Contents gives for a file it can't read, so this also checks that
    // refusing creates no file. Expand leaves that word as it is, since it contains neither mark.
    EXPECT_EQ(Contents(path), Expand(row.opens ? row.after : row.before.value_or("<unreadable>")));
}

// The cases without a final line end show the rule for torn files. After "<header><record>", the
// piece "-,2,11.5" is cut off and the whole lines stay. A piece of the header itself,
// "file,line,ti", is replaced by a full header. "remember the milk" also lacks a line end but is
// no start of a header, so it is somebody's text and stays.
const OpenCase OpenCases[] = {
    {"NewCsvBeginsWithTheHeader", "new.csv", std::nullopt, true, "<header>"},
    {"EmptyCsvBeginsWithTheHeader", "empty.csv", "", true, "<header>"},
    {"CsvLogIsKept", "log.csv", "<header><record>", true, "<header><record>"},
    {"SuffixInCapitals", "LOG.CSV", "<header>", true, "<header>"},
    {"CsvWithOtherColumnsIsRefused", "other.csv", "a,b,c\n1,2,3\n", false, ""},
    {"CsvWithoutTheUtcColumnIsRefused", "old.csv", "file,line,time,frame,payload,confidence\n",
     false, ""},
    {"RecordWithoutHeaderIsRefused", "bare.csv", "<record>", false, ""},
    {"RecordCutShortIsTakenBack", "torn.csv", "<header><record>-,2,11.5", true, "<header><record>"},
    {"HeaderCutShortBeginsAgain", "torn-header.csv", "file,line,ti", true, "<header>"},
    {"OtherTextWithoutLineEndIsRefused", "note.csv", "remember the milk", false, ""},
    {"NewJsonLinesIsEmpty", "new.jsonl", std::nullopt, true, ""},
    {"JsonLinesLogIsKept", "log.jsonl", "<record>", true, "<record>"},
    {"JsonLinesRecordCutShortIsTakenBack", "torn.jsonl", "<record>{\"file\":\"-\",\"li", true,
     "<record>"},
    {"JsonLinesWithOtherFieldsIsRefused", "other.jsonl", "{\"name\":\"x\"}\n", false, ""},
    {"CsvHeaderInJsonLinesIsRefused", "csv.jsonl", "<header>", false, ""},
    {"OtherSuffixIsRefused", "pass.txt", std::nullopt, false, ""},
};

// Names each test after its row, so the names must be unique within the table and contain only
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Files, LiveLogOpenTest, testing::ValuesIn(OpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveLogTest, FolderIsRefused) {
    // The folder's name ends in .csv, so the suffix can't be the reason for the refusal.
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("folder.csv"))));
    const LiveLogOpening opening = LiveLog::Open(PathOf(QStringLiteral("folder.csv")), {});
    EXPECT_EQ(opening.log, nullptr);
    EXPECT_FALSE(opening.problem.isEmpty());
}

// A station to open a log with and the JSON object that must come out of it.
struct StationCase {
    const char* name;
    const char* fileName;
    LiveLogStation station;
    /// The station field each JSON Lines record carries; none for no field.
    std::optional<QJsonObject> field;
};

void PrintTo(const StationCase& row, std::ostream* out) {
    *out << row.name;
}

class LiveLogStationTest : public LiveLogTest, public testing::WithParamInterface<StationCase> {};

TEST_P(LiveLogStationTest, OnlyJsonLinesCarriesTheStationAndOnlyWhenSet) {
    const StationCase& row = GetParam();
    const QString path = PathOf(QString::fromLatin1(row.fileName));
    const std::unique_ptr<LiveLog> log = Opened(path, row.station);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(AppendLine(*log, 1), std::nullopt);
    ASSERT_EQ(AppendLine(*log, 2), std::nullopt);
    // The CSV case ends in this branch, as everything after it parses the lines as JSON.
    if (log->Format() == ExportFormat::Csv) {
        EXPECT_EQ(Contents(path), Exported(1, 2)) << "the export's columns and no others";
        return;
    }
    const QList<QByteArray> lines = Contents(path).split('\n');
    // Two records, each with a line end, split into three pieces, the last one empty. The check
    // also guards the indexing in the loop.
    ASSERT_EQ(lines.size(), 3);
    // Exported without a station, whatever the row says, so it serves as the record with
    // everything but that field.
    const QList<QByteArray> exported = Exported(1, 2, ExportFormat::JsonLines).split('\n');
    for (int index = 0; index < 2; ++index) {
        QJsonObject record = QJsonDocument::fromJson(lines[index]).object();
        EXPECT_EQ(record.contains(QStringLiteral("station")), row.field.has_value());
        if (row.field) {
            EXPECT_EQ(record.value(QStringLiteral("station")).toObject(), *row.field);
        }
        // The station was checked just above and has to go before the comparison, because the
        // exported record has none.
        record.remove(QStringLiteral("station"));
        EXPECT_EQ(record, QJsonDocument::fromJson(exported[index]).object())
            << "the export's fields besides";
    }
    // A log with the station field is the program's own, opened again.
    EXPECT_NE(Opened(path, row.station), nullptr);
}

const QJsonObject FullStation{{QStringLiteral("callSign"), QStringLiteral("N0CALL")},
                              {QStringLiteral("locator"), QStringLiteral("JO62qm")}};
// With a station set, an empty locator is written as null and not left out, so a reader finds both
// keys.
const QJsonObject CallSignOnly{{QStringLiteral("callSign"), QStringLiteral("N0CALL")},
                               {QStringLiteral("locator"), QJsonValue::Null}};

// The objects above must be defined before this table, which copies them when it is initialised.
const StationCase StationCases[] = {
    {"JsonLinesWithStation", "pass.jsonl", {"N0CALL", "JO62qm"}, FullStation},
    {"JsonLinesWithCallSignOnly", "pass.jsonl", {"N0CALL", ""}, CallSignOnly},
    {"JsonLinesWithoutStation", "pass.jsonl", {}, std::nullopt},
    {"CsvNeverCarriesIt", "pass.csv", {"N0CALL", "JO62qm"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Stations, LiveLogStationTest, testing::ValuesIn(StationCases),
                         [](const auto& info) { return std::string(info.param.name); });

/// A log on a disk that runs full.
class LiveLogFullDiskTest : public LiveLogTest {
  protected:
    void SetUp() override {
        // The override hides the base's SetUp, and without this call the store would be empty and
        // the appends would write nothing.
        LiveLogTest::SetUp();
        m_disk.MountOrSkip(PathOf(QStringLiteral("disk")));
    }

    // As a member of the derived class it is destroyed before the TempFolderTest base, whose
    // folder holds the mount point.
    test::SmallTmpfs m_disk;
};

TEST_F(LiveLogFullDiskTest, FailureMidwayKeepsEveryRecordWrittenBefore) {
    const QString path = m_disk.PathOn(QStringLiteral("pass.csv"));
    const std::unique_ptr<LiveLog> log = Opened(path);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(AppendLine(*log, 1), std::nullopt);
    // Filled only now, so that the header and the first record are already on the disk.
    m_disk.Fill();
    // The log's last page of memory still has room for a few records; the one that runs
    // past it is written in part before the disk says it is full.
    QByteArray expected = Exported(1, 1);
    // The second record without its header, which is also the number of bytes that each successful
    // try adds.
    const QByteArray second = Exported(2, 2).mid(Exported(1, 0).size());
    std::optional<QString> problem;
    // The limit of 64 ends the loop even if the disk keeps taking records; the check after it then
    // fails.
    for (int tries = 0; tries < 64 && !problem; ++tries) {
        // The same line on each try keeps the records equal in length, which the count below
        // relies on.
        problem = AppendLine(*log, 2);
        if (!problem) {
            expected += second;
        }
    }
    ASSERT_TRUE(problem.has_value()) << "the disk took every record with no room for them";
    EXPECT_EQ(*problem, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(Contents(path), expected) << "nothing of the record that did not fit";
    // Works the count out from the file's growth. If three more records fitted, `expected` grew by
    // 3 * second.size() and the count is 1 + 3 = 4; the failed record is not counted.
    EXPECT_EQ(log->Count(), 1 + (expected.size() - Exported(1, 1).size()) / second.size());
    // Room again: the log goes on where it stood.
    m_disk.Free();
    ASSERT_EQ(AppendLine(*log, 3), std::nullopt);
    // Had a piece of the failed record been left behind, the third record would be joined to it
    // and this comparison would fail.
    EXPECT_EQ(Contents(path), expected + Exported(3, 3).mid(Exported(1, 0).size()));
}

}  // namespace
}  // namespace kelma
