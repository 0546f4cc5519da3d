// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_sender.h"

#include "sharing/set_aside_frames.h"
#include "support/fake_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace kelma {
namespace {

using namespace std::chrono_literals;
using test::FakeNetwork;
using test::RunUntil;

/// Quick retries, so that a test sees several without waiting minutes.
constexpr SendTiming QuickTiming{500ms, 20ms, 80ms};

// Drives a sender against a local server with scripted statuses, to pin what is posted, what stays
// queued and what is given up. Sender and server share the test's thread, so answers are handled
// only while RunUntil turns the event loop, and a test can arrange things between Submit and the
// answer. Each test has its own folder, where the queue and the refused frames are kept as files.
// The posted bodies, in order of arrival, are the main evidence.
class ShareSenderTest : public testing::Test {
  protected:
    int m_argc = 1;
    char m_name[8] = "sharing";
    char* m_argv[1] = {m_name};
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are members declared before it: they are built first and destroyed last.
    QCoreApplication m_application{m_argc, m_argv};
    QTemporaryDir m_folder;
};

TEST_F(ShareSenderTest, PostsTheFormAsGivenAndForgetsItOnceAccepted) {
    FakeNetwork network({200});
    ShareSender sender(m_folder.path(), network.Address(), QuickTiming);
    std::vector<int> waiting;
    // Connected before Submit, or the change to 1 would be missed.
    QObject::connect(&sender, &ShareSender::WaitingChanged,
                     [&](int count) { waiting.push_back(count); });
    ASSERT_TRUE(sender.Submit("noradID=99999&frame=41%2F"));
    ASSERT_TRUE(RunUntil([&] { return sender.Waiting() == 0; }));
    ASSERT_EQ(network.bodies.size(), 1u);
    EXPECT_EQ(network.bodies.front(), "noradID=99999&frame=41%2F");
    EXPECT_TRUE(network.lastHeaders.contains("content-type: application/x-www-form-urlencoded"));
    EXPECT_EQ(waiting, (std::vector<int>{1, 0}));
}

TEST_F(ShareSenderTest, TriesAgainAfterAServerErrorAndSendsEachFrameOnce) {
    // The three statuses are used up by the first frame, two failures and then success. The last
    // one repeats for the second frame, which makes four posts, with frame=42 held back until
    // frame=41 is through.
    FakeNetwork network({500, 500, 200});
    ShareSender sender(m_folder.path(), network.Address(), QuickTiming);
    ASSERT_TRUE(sender.Submit("frame=41"));
    ASSERT_TRUE(sender.Submit("frame=42"));
    ASSERT_TRUE(RunUntil([&] { return sender.Waiting() == 0; }));
    EXPECT_EQ(network.bodies,
              (std::vector<QByteArray>{"frame=41", "frame=41", "frame=41", "frame=42"}));
}

TEST_F(ShareSenderTest, SetsAsideAFrameTheServerRefusesAndGoesOnWithTheNext) {
    FakeNetwork network({422, 200});
    ShareSender sender(m_folder.path(), network.Address(), QuickTiming);
    QStringList problems;
    QObject::connect(&sender, &ShareSender::Problem,
                     [&](const QString& text) { problems << text; });
    ASSERT_TRUE(sender.Submit("frame=41"));
    ASSERT_TRUE(sender.Submit("frame=42"));
    ASSERT_TRUE(RunUntil([&] { return sender.Waiting() == 0; }));
    // Refused once is refused for good: sent again, it would block the frames behind it.
    EXPECT_EQ(network.bodies, (std::vector<QByteArray>{"frame=41", "frame=42"}));
    QFile setAside(SetAsideFramesPath(m_folder.path()));
    ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
    // One line for each refused frame: the status, a blank, then the body as it was posted.
    EXPECT_EQ(setAside.readAll(), "422 frame=41\n");
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().contains(QStringLiteral("422"))) << problems.front().toStdString();
}

TEST_F(ShareSenderTest, KeepsWaitingWhileTheServerNeverAnswers) {
    FakeNetwork network({0});
    ShareSender sender(m_folder.path(), network.Address(), QuickTiming);
    ASSERT_TRUE(sender.Submit("frame=41"));
    // A second try means the first one timed out and the frame was kept.
    ASSERT_TRUE(RunUntil([&] { return network.bodies.size() >= 2; }));
    // The retry is the same entry posted again, so the count stays at 1.
    EXPECT_EQ(sender.Waiting(), 1);
    EXPECT_EQ(network.bodies.front(), "frame=41");
}

TEST_F(ShareSenderTest, StopsWhenItCannotForgetAFrameTheServerTook) {
    FakeNetwork network({200});
    ShareSender sender(m_folder.path(), network.Address(), QuickTiming);
    QStringList problems;
    QObject::connect(&sender, &ShareSender::Problem,
                     [&](const QString& text) { problems << text; });
    ASSERT_TRUE(sender.Submit("frame=41"));
    // The queue's file turns into a folder before the answer comes: it cannot be rewritten.
    const QString queueFile = m_folder.filePath("share-queue.txt");
    // No event loop runs between Submit and the swap, so the answer cannot be handled before the
    // folder is in place.
    ASSERT_TRUE(QFile::remove(queueFile));
    ASSERT_TRUE(QDir().mkdir(queueFile));
    ASSERT_TRUE(RunUntil([&] { return !problems.isEmpty(); }));
    // With the folder gone the queue can be written again, so a sender that still posts nothing
    // has stopped for good and is not just failing on the file.
    ASSERT_TRUE(QDir().rmdir(queueFile));
    ASSERT_TRUE(sender.Submit("frame=42"));
    // The result is ignored because the wait is meant to run out: it gives a wrong second post 500
    // ms to show itself. A second frame=41 would be a duplicate at the server.
    RunUntil([&] { return network.bodies.size() > 1; }, 500ms);
    EXPECT_EQ(network.bodies, (std::vector<QByteArray>{"frame=41"}));
}

TEST_F(ShareSenderTest, ANewSenderOnTheFolderSendsWhatTheOldOneLeft) {
    FakeNetwork silent({0});
    {
        // Lives in a block of its own, so that it is gone before the next sender opens the same
        // folder. Its server outlives it and has received the frame without answering.
        ShareSender old(m_folder.path(), silent.Address(), QuickTiming);
        ASSERT_TRUE(old.Submit("frame=41"));
        ASSERT_TRUE(RunUntil([&] { return !silent.bodies.empty(); }));
    }
    FakeNetwork network({200});
    ShareSender next(m_folder.path(), network.Address(), QuickTiming);
    // Read before the event loop runs again, so the frame must have come from the folder while the
    // sender was being constructed.
    EXPECT_EQ(next.Waiting(), 1);
    ASSERT_TRUE(RunUntil([&] { return next.Waiting() == 0; }));
    EXPECT_EQ(network.bodies, (std::vector<QByteArray>{"frame=41"}));
}

}  // namespace
}  // namespace kelma
