// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Sharing frames with a telemetry network, as a station sets it up and uses it: File >
// Settings…, recordings decoded in the window, a small server on 127.0.0.1 that answers as
// a test tells it, and the queue on the status line.

#include "heard_line_rows.h"
#include "recording_fixture.h"
#include "session/sound_input.h"
#include "sharing/set_aside_frames.h"
#include "sharing/station_settings.h"
#include "support/fake_network.h"
#include "support/test_sound_server.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrlQuery>

#include <string>
#include <vector>

namespace kelma::ui {
namespace {

using namespace std::chrono_literals;
using test::FakeNetwork;
using test::RunUntil;

/// Quick retries and answers, so that a test sees several without waiting minutes.
constexpr SendTiming QuickTiming{500ms, 20ms, 80ms};

/// The settings file the window keeps the station in.
QSettings ProgramSettings() {
    return {QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kelma4-decoder"),
            QStringLiteral("kelma4-decoder")};
}

/// What a station types into the settings dialog.
struct Entries {
    QString callSign;
    QString locator;
    QString catalogueNumber;
    QString serverAddress;
};

/// The form fields of one request, decoded.
QString Field(const QByteArray& body, const QString& name) {
    return QUrlQuery(QString::fromLatin1(body)).queryItemValue(name, QUrl::FullyDecoded);
}

QString Hex(const std::string& line) {
    return QString::fromLatin1(QByteArray::fromStdString(line).toHex().toUpper());
}

class ShareTest : public RecordingWindowTest {
  protected:
    ShareTest() { m_window.SetShareQueueFolder(m_queue.path(), QuickTiming); }
    ~ShareTest() override {
        // The next test starts as a new station would, with sharing off.
        QSettings settings = ProgramSettings();
        settings.remove(QStringLiteral("station"));
        settings.remove(QStringLiteral("sharing"));
    }

    static SettingsDialog* OpenSettings(MainWindow& window) {
        window.findChild<QAction*>(QStringLiteral("MenuFileSettings"))->trigger();
        for (auto* dialog : window.findChildren<SettingsDialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        ADD_FAILURE() << "File > Settings showed no dialog";
        return nullptr;
    }

    /// Types each entry as a user would, over what the box held.
    static void Type(SettingsDialog* dialog, const Entries& entries) {
        const auto type = [dialog](const char* name, const QString& text) {
            auto* box = dialog->findChild<QLineEdit*>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, text);
        };
        type("CallSign", entries.callSign);
        type("Locator", entries.locator);
        type("CatalogueNumber", entries.catalogueNumber);
        type("ServerAddress", entries.serverAddress);
    }

    static QPushButton* OkButton(SettingsDialog* dialog) {
        return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }

    /// Sets the station up through File > Settings… to share with `server`.
    static void ShareWith(MainWindow& window, const QUrl& server) {
        SettingsDialog* dialog = OpenSettings(window);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, {"N0CALL", "JO62", "99999", server.toString()});
        ASSERT_TRUE(OkButton(dialog)->isEnabled());
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible());
    }

    static std::string WaitingText(MainWindow& window) {
        return window.findChild<QLabel*>(QStringLiteral("ShareWaiting"))->text().toStdString();
    }

    static void Open(MainWindow& window, const QString& path) {
        window.SetLogPathChooser([path](QWidget*) { return path; });
        window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    }

    /// A clean pass whose file name gives its start, 2026-03-01T12:00:00Z.
    KeyedPass WriteStampedPass(int frames, std::uint64_t seed = 7) {
        return WritePass(QStringLiteral("pass_2026-03-01T12-00-00.wav"), CleanPass(frames, seed));
    }

    /// The frame field of each body, which tells the frames apart.
    static std::vector<std::string> FramesSent(const FakeNetwork& network) {
        std::vector<std::string> frames;
        for (const QByteArray& body : network.bodies) {
            frames.push_back(Field(body, QStringLiteral("frame")).toStdString());
        }
        return frames;
    }

    static std::vector<std::string> FramesOf(const KeyedPass& pass) {
        std::vector<std::string> frames;
        for (const std::string& line : pass.lines) {
            frames.push_back(Hex(line).toStdString());
        }
        return frames;
    }

    QTemporaryDir m_queue;
};

struct EntriesCase {
    const char* name;
    Entries entries;
    /// Words the dialog's message holds; empty when OK takes the entries.
    const char* reason;
};

class SettingsEntriesTest : public ShareTest, public testing::WithParamInterface<EntriesCase> {};

TEST_P(SettingsEntriesTest, OkTakesOnlyWhatANetworkCanUseAndSaysWhy) {
    const EntriesCase& row = GetParam();
    SettingsDialog* dialog = OpenSettings(m_window);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, row.entries);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("SettingsProblem"));
    const bool refused = *row.reason != '\0';
    EXPECT_EQ(OkButton(dialog)->isEnabled(), !refused);
    EXPECT_EQ(message->isVisible(), refused);
    EXPECT_TRUE(message->text().contains(QString::fromUtf8(row.reason)))
        << message->text().toStdString();
    QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Return);
    // Refused entries stay in the dialog, and nothing of them in the settings file.
    EXPECT_EQ(dialog->isVisible(), refused);
    EXPECT_EQ(ProgramSettings().contains(QStringLiteral("sharing/serverAddress")), !refused);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsEntriesTest,
    testing::Values(
        EntriesCase{"NothingSetLeavesSharingOff", {}, ""},
        EntriesCase{"FourCharacterLocator", {"N0CALL", "JO62", "99999", ""}, ""},
        EntriesCase{"EightCharacterLocator", {"N0CALL", "jo62QM45", "99999", ""}, ""},
        EntriesCase{"FiveCharacterLocator", {"N0CALL", "JO62Q", "", ""}, "no Maidenhead locator"},
        EntriesCase{"FieldBeyondR", {"N0CALL", "SA12", "", ""}, "no Maidenhead locator"},
        EntriesCase{"SubsquareBeyondX", {"N0CALL", "JO62YA", "", ""}, "no Maidenhead locator"},
        EntriesCase{"ThreeCharacters", {"", "JO6", "", ""}, "4, 6 or 8 characters"},
        EntriesCase{"HttpsServer",
                    {"N0CALL", "JO62qm", "99999", "https://db.example.org/api/telemetry/"},
                    ""},
        EntriesCase{"HttpServer", {"N0CALL", "JO62", "99999", "http://127.0.0.1:8080/"}, ""},
        EntriesCase{"ServerWithoutCallSign",
                    {"", "JO62", "99999", "https://example.org/"},
                    "needs the call sign"},
        EntriesCase{"ServerWithoutCatalogueNumber",
                    {"N0CALL", "JO62", "", "https://example.org/"},
                    "catalogue number"},
        EntriesCase{"UserAndPasswordInTheAddress",
                    {"N0CALL", "JO62", "99999", "https://n0call:secret@example.org/api/"},
                    "user name or password"},
        EntriesCase{"UserInTheAddress",
                    {"N0CALL", "JO62", "99999", "https://n0call@example.org/api/"},
                    "stored in the clear"},
        EntriesCase{"OtherScheme",
                    {"N0CALL", "JO62", "99999", "ftp://example.org/"},
                    "https:// or http://"}),
    [](const testing::TestParamInfo<EntriesCase>& info) { return info.param.name; });

TEST_F(ShareTest, SettingsComeLastInTheFileMenuBeforeExitBehindASeparator) {
    QList<QAction*> actions = Find<QMenu>("MnuFile")->actions();
    ASSERT_GE(actions.size(), 3);
    actions = actions.mid(actions.size() - 3);
    EXPECT_EQ(actions[0]->objectName(), "MenuFileSettings");
    EXPECT_EQ(actions[0]->text(), "Se&ttings…");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->objectName(), "MenuFileExit");
}

TEST_F(ShareTest, SettingsAreStoredAndShownAgainInTheNextWindow) {
    SettingsDialog* dialog = OpenSettings(m_window);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, {"dl1abc/p", "JO62qm", "25544", "https://db.example.org/api/telemetry/"});
    QTest::mouseClick(OkButton(dialog), Qt::LeftButton);

    const StationSettings expected{"DL1ABC/P", "JO62qm", 25544,
                                   QUrl("https://db.example.org/api/telemetry/")};
    EXPECT_EQ(LoadStationSettings(ProgramSettings()), expected);
    MainWindow next;
    next.SetShareQueueFolder(m_queue.path(), QuickTiming);
    SettingsDialog* shown = OpenSettings(next);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Station(), expected);
    EXPECT_EQ(shown->findChild<QLineEdit*>(QStringLiteral("CatalogueNumber"))->text(), "25544");
}

TEST_F(ShareTest, ARecordingWithAStartSendsEachFrameWithTheNetworksFields) {
    FakeNetwork network({200});
    ShareWith(m_window, network.Address());
    const KeyedPass pass = WriteStampedPass(3);
    Open(m_window, pass.path);
    EXPECT_EQ(WaitingText(m_window), "3 frame(s) waiting to be shared");
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));

    ASSERT_EQ(network.bodies.size(), 3u);
    EXPECT_TRUE(network.lastHeaders.contains("content-type: application/x-www-form-urlencoded"));
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    for (std::size_t k = 0; k < 3; ++k) {
        const QByteArray& body = network.bodies[k];
        std::vector<std::string> names;
        for (const auto& [name, value] : QUrlQuery(QString::fromLatin1(body)).queryItems()) {
            names.push_back(name.toStdString());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"noradID", "source", "timestamp", "frame",
                                                   "locator", "longitude", "latitude", "version"}));
        EXPECT_EQ(Field(body, "noradID"), "99999");
        EXPECT_EQ(Field(body, "source"), "N0CALL");
        EXPECT_EQ(Field(body, "frame"), Hex(pass.lines[k])) << k;
        EXPECT_EQ(Field(body, "locator"), "longLat");
        EXPECT_EQ(Field(body, "longitude"), "13.00E");
        EXPECT_EQ(Field(body, "latitude"), "52.50N");
        EXPECT_EQ(Field(body, "version"), KELMA_VERSION);
        // When the line began in the pass, counted from the start the file's name gives.
        const QString timestamp = Field(body, "timestamp");
        EXPECT_TRUE(
            QRegularExpression(R"(^2026-03-01T12:\d\d:\d\d\.\d\d\dZ$)").match(timestamp).hasMatch())
            << timestamp.toStdString();
        const QDateTime sent = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
        EXPECT_NEAR(static_cast<double>(start.msecsTo(sent)) / 1000.0, pass.lineStarts[k], 0.3);
    }
}

TEST_F(ShareTest, AFrameAServerFailsToTakeIsKeptAndSentOnceItTakesIt) {
    FakeNetwork network({500, 200});
    ShareWith(m_window, network.Address());
    const KeyedPass pass = WriteStampedPass(2);
    Open(m_window, pass.path);
    EXPECT_EQ(WaitingText(m_window), "2 frame(s) waiting to be shared");
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    const std::vector<std::string> frames = FramesOf(pass);
    EXPECT_EQ(FramesSent(network), (std::vector{frames[0], frames[0], frames[1]}));
}

TEST_F(ShareTest, FramesNoServerTookAreSentFromTheQueueAtTheNextStart) {
    // A port nothing listens on until the server comes up there.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/frames").arg(port));
    const KeyedPass pass = WriteStampedPass(2);
    {
        MainWindow first;
        first.SetJournalFolder(m_journals.path());
        first.SetShareQueueFolder(m_queue.path(), QuickTiming);
        EXPECT_EQ(WaitingText(first), "") << "sharing off and nothing waiting";
        ShareWith(first, address);
        Open(first, pass.path);
        EXPECT_EQ(WaitingText(first), "2 frame(s) waiting to be shared");
    }
    FakeNetwork network({200}, port);
    ASSERT_TRUE(network.IsListening());
    MainWindow next;
    next.SetJournalFolder(m_journals.path());
    next.SetShareQueueFolder(m_queue.path(), QuickTiming);
    EXPECT_EQ(WaitingText(next), "2 frame(s) waiting to be shared");
    ASSERT_TRUE(RunUntil([&] { return WaitingText(next).empty(); }));
    EXPECT_EQ(FramesSent(network), FramesOf(pass));
}

TEST_F(ShareTest, AFrameTheServerRefusesIsSetAsideAndTheRestGoOn) {
    FakeNetwork network({400, 200});
    ShareWith(m_window, network.Address());
    const KeyedPass pass = WriteStampedPass(2);
    Open(m_window, pass.path);
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    EXPECT_EQ(FramesSent(network), FramesOf(pass)) << "the refused frame is not sent again";
    const QByteArray setAside = ScratchFolder::Contents(SetAsideFramesPath(m_queue.path()));
    EXPECT_EQ(setAside, "400 " + network.bodies.front() + "\n");
    EXPECT_TRUE(m_window.statusBar()->currentMessage().contains(QStringLiteral("refused")))
        << m_window.statusBar()->currentMessage().toStdString();
}

TEST_F(ShareTest, ARecordingDecodedAgainIsNotSentAgain) {
    FakeNetwork network({200});
    ShareWith(m_window, network.Address());
    const KeyedPass pass = WriteStampedPass(2);
    Open(m_window, pass.path);
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    Open(m_window, pass.path);
    // A frame queued again would wait now: the queue is filled before the window returns.
    EXPECT_EQ(WaitingText(m_window), "");
    // Nor through Decode Again, which reads it with the Audio window's options.
    auto* audio = AudioWindowShown();
    ASSERT_NE(audio, nullptr);
    audio->findChild<QPushButton*>(QStringLiteral("DecodeAgain"))->click();
    EXPECT_EQ(WaitingText(m_window), "");
    EXPECT_EQ(FramesSent(network), FramesOf(pass));
}

TEST_F(ShareTest, FramesWithoutAUtcTimeOrFromALogAreNotSent) {
    FakeNetwork network({200});
    ShareWith(m_window, network.Address());
    // A recording whose start nothing tells, a log and typed lines.
    Open(m_window, WritePass(QStringLiteral("pass.wav"), CleanPass(2, 9)).path);
    EXPECT_EQ(m_window.Store().FrameCount(), 2);
    EXPECT_EQ(WaitingText(m_window), "");
    Open(m_window, WriteFile(QStringLiteral("pass_2026-03-01T12-00-00.txt"), BeaconLines(3)));
    EXPECT_EQ(m_window.Store().FrameCount(), 3);
    EXPECT_EQ(WaitingText(m_window), "");
    Paste(BeaconLines(2));
    EXPECT_EQ(WaitingText(m_window), "");
    // The sender goes oldest first: a frame of those queued would come before these.
    const KeyedPass stamped = WriteStampedPass(1, 11);
    Open(m_window, stamped.path);
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    EXPECT_EQ(FramesSent(network), FramesOf(stamped));
}

/// Listening to the test sound server's input, the lines handed to the window as the decoder
/// hands them over.
class ShareListenTest : public ShareTest {
  protected:
    void SetUp() override { m_input = test::TestInputOrSkip(); }

    std::optional<QAudioDevice> m_input;
};

TEST_F(ShareListenTest, ALineHeardIsSentWithTheUtcItBeganAtByTheAudioClock) {
    FakeNetwork network({200});
    ShareWith(m_window, network.Address());
    Paste(BeaconLine(1) + QStringLiteral("\n"));
    m_window.SetInputChooser([input = m_input](QWidget*) { return input; });
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());
    auto* sound = m_window.findChild<SoundInput*>();
    ASSERT_NE(sound, nullptr);

    audio::TranscribedLine heard;
    heard.text = BeaconLine(3).toStdString();
    heard.confidence.assign(heard.text.size(), 1.0);
    heard.beacon = true;
    heard.startSeconds = 12.25;
    emit sound->lineHeard(heard);
    // The line typed before listening has no time: only the heard one waits.
    EXPECT_EQ(WaitingText(m_window), "1 frame(s) waiting to be shared");
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    ASSERT_EQ(network.bodies.size(), 1u);
    EXPECT_EQ(Field(network.bodies.front(), "frame").toStdString(), Hex(heard.text).toStdString());
    ASSERT_TRUE(m_window.Session().ClockStart().has_value());
    EXPECT_EQ(Field(network.bodies.front(), "timestamp").toStdString(),
              m_window.Session()
                  .ClockStart()
                  ->addMSecs(12'250)
                  .toUTC()
                  .toString(Qt::ISODateWithMs)
                  .toStdString());
    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
}

TEST_F(ShareListenTest, FramesHeardOnceTheWindowKeepsNoMoreAreLoggedAndSentAsTheFirst) {
    FakeNetwork network({200});
    ShareWith(m_window, network.Address());
    const QString log = PathOf(QStringLiteral("long.csv"));
    m_window.SetLiveLogPathChooser([log](QWidget*) { return log; });
    Find<QAction>("MenuAudioLogFrames")->trigger();
    m_window.SetInputChooser([input = m_input](QWidget*) { return input; });
    Find<QAction>("MenuAudioListen")->trigger();
    ASSERT_TRUE(m_window.IsListening());
    auto* sound = m_window.findChild<SoundInput*>();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(m_window.Session().ClockStart().has_value());
    const QDateTime clockStart = m_window.Session().ClockStart()->toUTC();

    constexpr int LastLine = FrameCapacity + 2;
    for (int line = 1; line <= LastLine; ++line) {
        emit sound->lineHeard(LongListeningLine(line));
    }
    ASSERT_TRUE(m_window.Store().IsFull());
    ASSERT_TRUE(RunUntil([&] { return WaitingText(m_window).empty(); }));
    ASSERT_EQ(network.bodies.size(), static_cast<std::size_t>(LastLine));
    QList<QByteArray> logged = Contents(log).split('\n');
    ASSERT_EQ(logged.size(), LastLine + 2) << "the header, the rows, the last line end";
    for (int line = FrameCapacity; line <= LastLine; ++line) {
        const audio::TranscribedLine heard = LongListeningLine(line);
        const QDateTime began = clockStart.addMSecs(static_cast<qint64>(heard.startSeconds * 1000));
        const QByteArray& body = network.bodies[static_cast<std::size_t>(line - 1)];
        EXPECT_EQ(Field(body, "frame").toStdString(), Hex(heard.text).toStdString()) << line;
        EXPECT_EQ(Field(body, "timestamp"), began.toString(Qt::ISODateWithMs)) << line;
        EXPECT_EQ(logged[line], ExportedHeardRow(heard, line, line, began.toMSecsSinceEpoch()))
            << line;
    }
    QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
    Find<QAction>("MenuAudioStop")->trigger();
    ASSERT_TRUE(ended.wait(60'000));
}

}  // namespace
}  // namespace kelma::ui
