// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Runs kelma4-decode --submit against a telemetry network on 127.0.0.1, as a station's
// scripts would after a pass.

#include "sharing/maidenhead_locator.h"
#include "sharing/share_request.h"
#include "sharing/station_settings.h"
#include "support/fake_network.h"
#include "testsignals/cw_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelma {
namespace {

using test::FakeNetwork;

struct SubmitRun {
    int status = -1;
    QByteArray out;
    QString err;
};

/// The cells of one column of a CSV output, the header left out.
QStringList Column(const QByteArray& csv, int column) {
    QStringList cells;
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        cells << QString::fromUtf8(lines[i].split(',').value(column));
    }
    return cells;
}

constexpr int UtcColumn = 3;
constexpr char Noon[] = "2026-03-01T12:00:00Z";
/// Its start in its name, as ground-station networks name their recordings.
constexpr char StampedPass[] = "pass_2026-03-01T12-00-00.wav";

class SubmitProgram : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        kelma::bench::PassOptions options;
        options.frameCount = 2;
        options.seed = 61;
        options.snrDb = 0;
        kelma::bench::PassSynthesizer pass(options);
        ASSERT_EQ(kelma::bench::WriteRecording(Path("pass.wav").toStdString(), pass, "wav16"), "");
        ASSERT_TRUE(QFile::copy(Path("pass.wav"), Path(StampedPass)));
        m_lines = pass.Lines();
        QFile log(Path("pass.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        for (const std::string& line : m_lines) {
            log.write(QByteArray::fromStdString(line) + '\n');
        }
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }
    QString QueueFolder() const { return Path("data/kelma4-decoder/sharing"); }

    /// Saves the station as the window's Settings do, for the program to find.
    void SaveStation(const StationSettings& station) const {
        QSettings settings(Path("config/kelma4-decoder/kelma4-decoder.conf"), QSettings::IniFormat);
        SaveStationSettings(settings, station);
    }

    /// Runs the program in the test's folder, with its own settings and data folders, while
    /// this thread's event loop serves the networks.
    SubmitRun RunProgram(const QString& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", Path("config"));
        environment.insert("XDG_DATA_HOME", Path("data"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_folder.path());
        process.start("/bin/sh",
                      {"-c", QStringLiteral("'%1' %2").arg(KELMA_DECODE_PROGRAM, arguments)});
        EXPECT_TRUE(process.waitForStarted());
        while (process.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QByteArray Queue() const {
        QFile file(QDir(QueueFolder()).filePath("share-queue.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// What the frames of the pass started at noon must be sent as.
    std::vector<QByteArray> ExpectedBodies(const StationSettings& station) {
        const SubmitRun plain = RunProgram(QStringLiteral("--start %1 pass.wav").arg(Noon));
        const QStringList utc = Column(plain.out, UtcColumn);
        EXPECT_EQ(utc.size(), static_cast<qsizetype>(m_lines.size()));
        std::vector<QByteArray> bodies;
        for (qsizetype i = 0; i < utc.size(); ++i) {
            const SharedFrame frame{QString::fromStdString(m_lines[static_cast<std::size_t>(i)]),
                                    QDateTime::fromString(utc[i], Qt::ISODateWithMs)};
            bodies.push_back(ShareRequestBody(frame, station).value_or("none"));
        }
        return bodies;
    }

    int m_argc = 1;
    char m_name[8] = "submit";
    char* m_argv[1] = {m_name};
    QCoreApplication m_application{m_argc, m_argv};
    QTemporaryDir m_folder;
    std::vector<std::string> m_lines;
};

const StationSettings Berlin{"DL1ABC", "JO62QM", 99999, QUrl()};

TEST_F(SubmitProgram, SendsEachFrameWithTheSavedStationAndKeepsTheRecords) {
    FakeNetwork network({200});
    SaveStation(Berlin);
    const SubmitRun plain = RunProgram(StampedPass);
    const SubmitRun run =
        RunProgram(QStringLiteral("--submit %1 %2").arg(network.Address().toString(), StampedPass));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, plain.out);
    EXPECT_TRUE(run.err.contains("sent 2 frames to")) << run.err.toStdString();
    const QStringList utc = Column(plain.out, UtcColumn);
    ASSERT_EQ(network.bodies.size(), m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const QUrlQuery fields(QString::fromLatin1(network.bodies[i]));
        EXPECT_EQ(fields.queryItemValue("noradID"), "99999");
        EXPECT_EQ(fields.queryItemValue("source"), "DL1ABC");
        EXPECT_EQ(fields.queryItemValue("timestamp", QUrl::FullyDecoded),
                  utc[static_cast<qsizetype>(i)]);
        EXPECT_EQ(QByteArray::fromHex(fields.queryItemValue("frame").toLatin1()).toStdString(),
                  m_lines[i]);
        EXPECT_EQ(fields.queryItemValue("locator"), "longLat");
        EXPECT_EQ(fields.queryItemValue("longitude"), "13.38E");
        EXPECT_EQ(fields.queryItemValue("latitude"), "52.52N");
        EXPECT_EQ(fields.queryItemValue("version"), SharingProgramVersion());
    }
    EXPECT_TRUE(network.lastHeaders.contains("content-type: application/x-www-form-urlencoded"));
    EXPECT_EQ(Queue(), "");
}

TEST_F(SubmitProgram, ARunAgainOnTheSameRecordingSendsNoFrameTwice) {
    FakeNetwork network({200});
    SaveStation(Berlin);
    const QString arguments =
        QStringLiteral("--submit %1 %2").arg(network.Address().toString(), StampedPass);
    ASSERT_EQ(RunProgram(arguments).status, 0);
    const SubmitRun again = RunProgram(arguments);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("2 frames were sent before")) << again.err.toStdString();
    EXPECT_EQ(network.bodies.size(), m_lines.size());
}

class SubmitWithOutputOptions : public SubmitProgram,
                                public testing::WithParamInterface<const char*> {};

TEST_P(SubmitWithOutputOptions, WriteWhatTheyWriteWithoutIt) {
    FakeNetwork network({200});
    SaveStation(Berlin);
    const QString options = QStringLiteral("%1 %2").arg(GetParam(), StampedPass);
    const SubmitRun plain = RunProgram(options);
    const SubmitRun run =
        RunProgram(QStringLiteral("--submit %1 %2").arg(network.Address().toString(), options));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(network.bodies.size(), m_lines.size());
}

INSTANTIATE_TEST_SUITE_P(Options, SubmitWithOutputOptions,
                         testing::Values("--format jsonl", "--transcript", "-j 4"));

TEST_F(SubmitProgram, OptionsTakeThePlaceOfTheSavedStation) {
    FakeNetwork network({200});
    SaveStation({"DL1ABC", "JO62QM", 11111, network.Address()});
    StationSettings portable{"DL1ABC/P", "FN31pr", 99999, QUrl()};
    const std::vector<QByteArray> expected = ExpectedBodies(portable);
    const SubmitRun run = RunProgram(QStringLiteral("--submit-dry-run --call-sign DL1ABC/P "
                                                    "--locator FN31pr --norad-id 99999 --start %1 "
                                                    "pass.wav")
                                         .arg(Noon));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QByteArray printed;
    for (const QByteArray& body : expected) {
        // The saved server address, as no --submit names another.
        printed += "POST " + network.Address().toEncoded() +
                   "\nContent-Type: application/x-www-form-urlencoded\n\n" + body + "\n\n";
    }
    EXPECT_EQ(run.out, printed);
    EXPECT_TRUE(network.bodies.empty());
    EXPECT_FALSE(QDir(QueueFolder()).exists());
}

struct FailingServer {
    const char* name;
    std::vector<int> statuses;  ///< empty: nothing listens on the port
    const char* reason;
    friend void PrintTo(const FailingServer& server, std::ostream* out) { *out << server.name; }
};

class SubmitToFailingServer : public SubmitProgram,
                              public testing::WithParamInterface<FailingServer> {};

TEST_P(SubmitToFailingServer, KeepsTheFramesForTheNextRunWhichSendsEachOnce) {
    SaveStation(Berlin);
    QUrl address;
    std::vector<QByteArray> tried;
    {
        FakeNetwork failing(GetParam().statuses);
        address = failing.Address();
        std::optional<FakeNetwork> stopped;
        if (GetParam().statuses.empty()) {
            stopped.emplace(std::vector<int>{200});
            address = stopped->Address();
            stopped.reset();
        }
        const SubmitRun run = RunProgram(QStringLiteral("--submit %1 --submit-timeout 0.5 %2")
                                             .arg(address.toString(), StampedPass));
        EXPECT_EQ(run.status, 4) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("sent 0 frames")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("2 wait in the queue")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(GetParam().reason)) << run.err.toStdString();
        EXPECT_EQ(Column(run.out, UtcColumn).size(), 2);
        // The first failure ends the run's sending: the next frame would fare no better.
        EXPECT_LE(failing.bodies.size(), 1u);
        tried = failing.bodies;
    }
    EXPECT_EQ(Queue().count('\n'), 2);
    // The next run decodes the same recording again: its frames wait already.
    FakeNetwork network({200});
    const SubmitRun next =
        RunProgram(QStringLiteral("--submit %1 %2").arg(network.Address().toString(), StampedPass));
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(network.bodies, ExpectedBodies(Berlin));
    EXPECT_EQ(Queue(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SubmitToFailingServer,
    testing::Values(FailingServer{"Down", {}, "Connection refused"},
                    FailingServer{"ServerError", {500}, "the server answered HTTP 500"},
                    FailingServer{"Silent", {0}, "no answer within 0.5 s"}),
    [](const testing::TestParamInfo<FailingServer>& info) { return info.param.name; });

TEST_F(SubmitProgram, SetsAsideWhatTheServerRefusesAndSendsTheRest) {
    SaveStation(Berlin);
    FakeNetwork network({422, 200});
    const SubmitRun run = RunProgram(
        QStringLiteral("--submit %1 --start %2 pass.wav").arg(network.Address().toString(), Noon));
    EXPECT_EQ(run.status, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the server refused 1 frames")) << run.err.toStdString();
    const std::vector<QByteArray> expected = ExpectedBodies(Berlin);
    EXPECT_EQ(network.bodies, expected);
    EXPECT_EQ(Queue(), "");
    QFile refused(QDir(QueueFolder()).filePath("share-refused.txt"));
    ASSERT_TRUE(refused.open(QIODevice::ReadOnly));
    EXPECT_EQ(refused.readAll(), "422 " + expected.front() + "\n");
}

struct Refusal {
    const char* name;
    StationSettings saved;
    const char* arguments;
    const char* message;
    friend void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }
};

class SubmitRefused : public SubmitProgram, public testing::WithParamInterface<Refusal> {};

TEST_P(SubmitRefused, BeforeAnythingIsDecoded) {
    SaveStation(GetParam().saved);
    const SubmitRun run = RunProgram(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Queue(), "");
}

const StationSettings WithServer{"DL1ABC", "JO62QM", 99999, QUrl("http://127.0.0.1:9/")};
const StationSettings NoCallSign{"", "JO62QM", 99999, QUrl()};
const StationSettings BadLocator{"DL1ABC", "JO62Q", 99999, QUrl()};
const StationSettings NoSatellite{"DL1ABC", "JO62QM", 0, QUrl()};

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitRefused,
    testing::Values(
        Refusal{"RecordingWithoutStart", Berlin, "--submit http://127.0.0.1:9/ pass.wav",
                "its start is not known"},
        Refusal{"TextLog", Berlin,
                "--submit http://127.0.0.1:9/ --start 2026-03-01T12:00:00Z "
                "pass.log",
                "a text log's frames have no UTC time"},
        Refusal{"StandardInput", Berlin, "--submit http://127.0.0.1:9/ - < pass.log",
                "cannot share the frames of standard input"},
        Refusal{"NoCallSign", NoCallSign,
                "--submit http://127.0.0.1:9/ pass_2026-03-01T12-00-00.wav", "no call sign"},
        Refusal{"BadLocator", BadLocator,
                "--submit http://127.0.0.1:9/ pass_2026-03-01T12-00-00.wav",
                "'JO62Q' is no Maidenhead locator"},
        Refusal{"NoSatellite", NoSatellite,
                "--submit http://127.0.0.1:9/ pass_2026-03-01T12-00-00.wav", "no catalogue number"},
        Refusal{"Credentials", Berlin,
                "--submit http://me:secret@127.0.0.1:9/ pass_2026-03-01T12-00-00.wav",
                "must not hold a user name or password"},
        Refusal{"NotHttp", WithServer, "--submit ftp://127.0.0.1/ pass_2026-03-01T12-00-00.wav",
                "is no http:// or https:// address"},
        Refusal{"DryRunWithoutServer", Berlin, "--submit-dry-run pass_2026-03-01T12-00-00.wav",
                "no server address"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

}  // namespace
}  // namespace kelma
