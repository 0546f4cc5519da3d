// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_queue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelma {
namespace {

TEST(ShareQueue, ANewQueueOnTheFolderHoldsWhatTheOldLeftInOrder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        ShareQueue queue(folder.path());
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=41"));
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=42"));
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=43"));
        ASSERT_FALSE(queue.Remove(queue.Head()->id));
    }
    ShareQueue reopened(folder.path());
    EXPECT_EQ(reopened.Waiting(), 2);
    ASSERT_TRUE(reopened.Head().has_value());
    EXPECT_EQ(reopened.Head()->body, "noradID=1&frame=42");
    // An id handed out again would let the removal of one frame take another with it.
    const std::uint64_t second = reopened.Head()->id;
    ASSERT_FALSE(reopened.Enqueue("noradID=1&frame=44"));
    ASSERT_FALSE(reopened.Remove(second));
    ASSERT_FALSE(reopened.Remove(reopened.Head()->id));
    EXPECT_EQ(reopened.Waiting(), 1);
    EXPECT_EQ(reopened.Head()->body, "noradID=1&frame=44");
}

TEST(ShareQueue, TwoProgramsOnOneQueueKeepEachOthersFrames) {
    // The window and kelma4-decode --submit, each with the queue it took up at its start.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ShareQueue window(folder.path());
    ShareQueue batch(folder.path());
    ASSERT_FALSE(window.Enqueue("noradID=1&frame=41"));
    ASSERT_FALSE(batch.Enqueue("noradID=1&frame=42"));
    ASSERT_FALSE(window.Enqueue("noradID=1&frame=43"));
    ASSERT_FALSE(window.Remove(window.Head()->id));
    EXPECT_EQ(window.Waiting(), 2);
    ShareQueue reopened(folder.path());
    ASSERT_EQ(reopened.Waiting(), 2);
    EXPECT_EQ(reopened.Head()->body, "noradID=1&frame=42");
    ASSERT_FALSE(reopened.Remove(reopened.Head()->id));
    EXPECT_EQ(reopened.Head()->body, "noradID=1&frame=43");
    // The batch run's frame had an id of its own: removing it took no other frame along.
    ASSERT_FALSE(batch.Remove(1));
    EXPECT_EQ(ShareQueue(folder.path()).Waiting(), 1);
}

TEST(ShareQueue, HoldsAFrameQueuedTwiceOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        ShareQueue queue(folder.path());
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=41"));
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=42"));
        ASSERT_FALSE(queue.Enqueue("noradID=1&frame=41"));
        EXPECT_EQ(queue.Waiting(), 2);
    }
    // Also against what an earlier run left: a recording decoded again in the next run.
    ShareQueue reopened(folder.path());
    ASSERT_FALSE(reopened.Enqueue("noradID=1&frame=42"));
    EXPECT_EQ(reopened.Waiting(), 2);
    EXPECT_EQ(reopened.Head()->body, "noradID=1&frame=41");
    // And within the frames queued at once.
    ASSERT_FALSE(reopened.Enqueue(
        QList<QByteArray>{"noradID=1&frame=41", "noradID=1&frame=43", "noradID=1&frame=43"}));
    EXPECT_EQ(reopened.Waiting(), 3);
    EXPECT_EQ(ShareQueue(folder.path()).Waiting(), 3);
}

TEST(ShareQueue, LeavesNothingInMemoryThatIsNotOnTheDisk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ShareQueue queue(folder.filePath("missing/folder"));
    const auto problem = queue.Enqueue("noradID=1&frame=41");
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->reason.isEmpty());
    EXPECT_EQ(queue.Waiting(), 0);
    EXPECT_FALSE(queue.Head().has_value());
}

TEST(ShareQueue, SkipsLinesItCannotReadAndKeepsTheRest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("share-queue.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("7 noradID=1&frame=41\ngarbage\n0 zero\n9 noradID=1&frame=42\n9");
    file.close();
    ShareQueue queue(folder.path());
    EXPECT_EQ(queue.Waiting(), 2);
    EXPECT_EQ(queue.Head(), (ShareQueue::Entry{7, "noradID=1&frame=41"}));
    ASSERT_FALSE(queue.Enqueue("noradID=1&frame=43"));
    ASSERT_FALSE(queue.Remove(7));
    ASSERT_FALSE(queue.Remove(9));
    EXPECT_EQ(queue.Head(), (ShareQueue::Entry{10, "noradID=1&frame=43"}));
}

}  // namespace
}  // namespace kelma
