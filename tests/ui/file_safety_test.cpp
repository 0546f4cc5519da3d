// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// What the window writes never costs the user a file: a full disk, a link, a FIFO or the
// open log itself in the way is reported with its reason and left as it was.

#include "main_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelma::ui {
namespace {

// Adds to the window fixture the means to export without a dialog and to read what the window
// reports about it.
class FileSafetyTest : public WindowWithFilesTest {
  protected:
    void ExportTo(const QString& path) {
        // Replaces the file dialog by a fixed answer, so the action runs through without a modal
        // dialog. The chooser stays set until the next call replaces it.
        m_window.SetExportPathChooser([path](QWidget*) { return path; });
        Find<QAction>("MenuFileExport")->trigger();
    }
    QString StatusLine() { return m_window.statusBar()->currentMessage(); }
    // An empty text means that no problem box exists. The box stays a child of the window after
    // the export, so a test that exports twice must delete it in between.
    QString ExportProblem() {
        auto* box = m_window.findChild<QMessageBox*>(QStringLiteral("ExportProblem"));
        return box == nullptr ? QString() : box->text();
    }
    QStringList FilesIn(const QString& folder) const {
        // Hidden and System are included so that a leftover dot file, FIFO or broken link would
        // show up in the list as well.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

/// A scratch folder on a file system of its own, filled to the last byte once the test has
/// put its files there.
class FullDiskTest : public FileSafetyTest {
  protected:
    void SetUp() override {
        m_disk = PathOf(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(m_disk));
        // CI runs as root and sets KELMA_REQUIRE_TMPFS, so that there a skip is a failure.
        const bool required = std::getenv("KELMA_REQUIRE_TMPFS") != nullptr;
        // A skip or a failed ASSERT here keeps the test body from running, but TearDown() still
        // runs, which is why it looks at `m_mounted`.
        if (geteuid() != 0) {
            ASSERT_FALSE(required) << "mounting a small tmpfs needs root";
            GTEST_SKIP() << "mounting a small tmpfs needs root; the full-disk cases did not run";
        }
        // The small size lets FillDisk() reach the end quickly, and having its own file system
        // keeps the real disk from being filled.
        if (mount("tmpfs", QFile::encodeName(m_disk).constData(), "tmpfs", 0, "size=256k") != 0) {
            ASSERT_FALSE(required) << "no tmpfs could be mounted: " << std::strerror(errno);
            GTEST_SKIP() << "no tmpfs could be mounted (" << std::strerror(errno)
                         << "); the full-disk cases did not run";
        }
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            // Has to happen before the fixture's scratch folder is removed. umount fails while a
            // file on the disk is still open, so this check also catches a handle left behind.
            EXPECT_EQ(umount(QFile::encodeName(m_disk).constData()), 0) << std::strerror(errno);
        }
    }

    QString OnDisk(const QString& name) const { return m_disk + QLatin1Char('/') + name; }

    QString WriteOnDisk(const QString& name, const QByteArray& bytes) const {
        // Closed by its destructor on return, so the bytes are on the disk before a later
        // FillDisk() takes the remaining room.
        QFile file(OnDisk(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    // Call it after the test's files are in place, since nothing more fits afterwards. It uses the
    // system calls directly so that errno tells why writing stopped.
    void FillDisk() const {
        const int filler = open(QFile::encodeName(OnDisk(QStringLiteral("filler"))).constData(),
                                O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(filler, 0);
        // With 256k in total, at most 64 blocks of 4096 bytes fit before the disk is full.
        const QByteArray block(4096, 'f');
        // A partial write still counts as progress. The loop ends when a write stores nothing or
        // fails.
        while (write(filler, block.constData(), block.size()) > 0) {
        }
        // Saved at once because close() may change errno.
        const int error = errno;
        close(filler);
        // Makes sure the disk is really full. Had writing stopped for another reason, the tests
        // would prove nothing about a full disk.
        ASSERT_EQ(error, ENOSPC);
    }

    QString m_disk;
    // Set only after a successful mount, so that TearDown() does not unmount what was never
    // mounted.
    bool m_mounted = false;
};

TEST_F(FullDiskTest, ExportFailsWithTheSystemsReasonAndKeepsTheEarlierCsv) {
    Paste(BeaconLines(30));
    const QByteArray earlier = "file,line\nearlier export\n";
    const QString csv = WriteOnDisk(QStringLiteral("pass.csv"), earlier);
    FillDisk();
    // Taken after filling, so the list already holds the filler and the earlier CSV. A temporary
    // file left by the export would be the only difference.
    const QStringList filesBefore = FilesIn(m_disk);

    ExportTo(csv);
    EXPECT_TRUE(ExportProblem().contains(QStringLiteral("No space left on device")))
        << ExportProblem().toStdString();
    EXPECT_FALSE(StatusLine().contains(QStringLiteral("written"))) << StatusLine().toStdString();
    // An export that emptied the target before writing would lose these bytes, and the full disk
    // would leave no room to restore them.
    EXPECT_EQ(Contents(csv), earlier);
    EXPECT_EQ(FilesIn(m_disk), filesBefore) << "no part-written file is left behind";
}

TEST_F(FullDiskTest, InfoFileThatCannotBeWrittenIsToldAndTheEarlierOneKept) {
    const QString log = WriteOnDisk(QStringLiteral("pass.txt"), BeaconLines(3).toUtf8());
    const QByteArray earlier = "an info file of an earlier opening\r\n";
    // Opening "pass.txt" writes "pass.info" beside it, so this is the file the window will try to
    // replace.
    const QString info = WriteOnDisk(QStringLiteral("pass.info"), earlier);
    FillDisk();

    OpenThroughMenu(log);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3")) << "the log itself still loads";
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("No space left on device")))
        << StatusLine().toStdString();
    EXPECT_EQ(Contents(info), earlier);
}

TEST_F(FullDiskTest, SavedChartImageFailsWithTheSystemsReasonAndKeepsTheEarlierImage) {
    Paste(BeaconLines(5));
    // Not a real image. Only its bytes are compared, to show that the file was not touched.
    const QByteArray earlier = "an earlier picture";
    const QString image = WriteOnDisk(QStringLiteral("chart.png"), earlier);
    FillDisk();

    // The result holds the problem, and an empty one means the image was saved. It is asserted
    // first because the next check looks inside it.
    const std::optional<QString> problem = Find<ItemChartView>("MSChart1")->SaveImage(image);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QStringLiteral("No space left on device")))
        << problem->toStdString();
    EXPECT_EQ(Contents(image), earlier);
}

/// What may stand where the info file of "pass.txt" goes.
struct InfoObstacle {
    const char* name;
    // A plain function pointer, so the cases must be lambdas without captures. It receives the
    // folder in which the log will be opened.
    void (*make)(const QString& folder);
    const char* reason;  ///< part of the status line
    // Lets a failed case be reported by its name instead of by the bytes of the struct.
    friend void PrintTo(const InfoObstacle& obstacle, std::ostream* out) { *out << obstacle.name; }
};

class InfoObstacleTest : public FileSafetyTest, public testing::WithParamInterface<InfoObstacle> {};

TEST_P(InfoObstacleTest, IsLeftAsItIsAndTheStatusLineSaysWhy) {
    // Lies one level above the folder of the log, where the link "../victim.doc" leads.
    const QString outside = PathOf(QStringLiteral("victim.doc"));
    const QByteArray victim = "someone else's document";
    QFile victimFile(outside);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write(victim);
    victimFile.close();
    const QString logs = PathOf(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    // The obstacle has to stand there before the log is opened, because opening is what writes the
    // info file.
    GetParam().make(logs);
    const QString info = logs + QStringLiteral("/pass.info");
    const QFileInfo before(info);
    // Read before the log is opened, to be compared with the link's target afterwards.
    const QString linkTarget = before.symLinkTarget();

    const QString log = logs + QStringLiteral("/pass.txt");
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::WriteOnly));
    logFile.write(BeaconLines(2).toUtf8());
    logFile.close();
    OpenThroughMenu(log);

    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
    EXPECT_TRUE(StatusLine().contains(QDir::toNativeSeparators(info)))
        << StatusLine().toStdString();
    EXPECT_TRUE(StatusLine().contains(QLatin1String(GetParam().reason)))
        << StatusLine().toStdString();
    // Writing through the link would have replaced this text.
    EXPECT_EQ(Contents(outside), victim);
    const QFileInfo after(info);
    // Replacing the link by a regular file would leave the victim untouched too, so the link
    // itself and its target are checked separately.
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.symLinkTarget(), linkTarget);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("elsewhere/new.doc"))));
    // The dangling link points here. Writing through it would have created the file.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("new.doc"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoObstacleTest,
    testing::Values(
        InfoObstacle{"link_to_a_file_outside",
                     [](const QString& folder) {
                         // A relative target is resolved from the folder the link is in, so
                         // "logs/pass.info" leads to the document one level up.
                         ASSERT_TRUE(QFile::link(QStringLiteral("../victim.doc"),
                                                 folder + QStringLiteral("/pass.info")));
                     },
                     "symbolic link"},
        InfoObstacle{"dangling_link",
                     [](const QString& folder) {
                         ASSERT_TRUE(QFile::link(QStringLiteral("../new.doc"),
                                                 folder + QStringLiteral("/pass.info")));
                     },
                     "symbolic link"},
        InfoObstacle{"fifo",
                     [](const QString& folder) {
                         // Opening a FIFO for writing normally blocks until a reader comes, so a
                         // window that tried it would hang here.
                         ASSERT_EQ(
                             mkfifo(QFile::encodeName(folder + "/pass.info").constData(), 0644), 0);
                     },
                     "not a regular file"}),
    [](const testing::TestParamInfo<InfoObstacle>& info) { return std::string(info.param.name); });

TEST_F(FileSafetyTest, ExportOverTheOpenLogIsRefusedAndNamesIt) {
    const QByteArray lines = BeaconLines(4).toUtf8();
    // The log is itself called "pass.csv", so the user could pick it as an export target by
    // mistake.
    const QString log = WriteFile(QStringLiteral("pass.csv"), QString::fromUtf8(lines));
    const QString link = PathOf(QStringLiteral("alias.csv"));
    ASSERT_TRUE(QFile::link(log, link));
    OpenThroughMenu(log);
    // The second target has a different path but leads to the same file. Comparing paths as text
    // would miss it and overwrite the log.
    for (const QString& target : {log, link}) {
        ExportTo(target);
        EXPECT_TRUE(ExportProblem().contains(QStringLiteral("open log")))
            << ExportProblem().toStdString();
        // The message names the path as it was chosen, so for the link it shows "alias.csv".
        EXPECT_TRUE(ExportProblem().contains(QDir::toNativeSeparators(target)));
        EXPECT_EQ(Contents(log), lines);
        // Without this the next round's lookup could find the first box again and check an old
        // message.
        delete m_window.findChild<QMessageBox*>(QStringLiteral("ExportProblem"));
    }
}

TEST_F(FileSafetyTest, ExportOntoAFifoIsRefusedAndTheFifoKept) {
    Paste(BeaconLines(3));
    const QString fifo = PathOf(QStringLiteral("pipe.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Nothing reads from the FIFO, so the refusal must come before it is opened for writing in the
    // blocking way.
    ExportTo(fifo);
    EXPECT_TRUE(ExportProblem().contains(QStringLiteral("not a regular file")))
        << ExportProblem().toStdString();
    struct stat status {};
    // lstat looks at the entry itself without opening it, so it shows whether the FIFO was
    // replaced by a regular file.
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(FileSafetyTest, FailedOpenShowsTheNameOfTheLogStillShown) {
    const QString shown = WriteFile(QStringLiteral("shown.txt"), BeaconLines(2));
    OpenThroughMenu(shown);
    // A folder with a log's name exists but cannot be read as a file, not even by root, so opening
    // it fails on every run.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.txt")));
    OpenThroughMenu(PathOf(QStringLiteral("folder.txt")));
    ASSERT_NE(m_window.findChild<QMessageBox*>(QStringLiteral("LogProblem")), nullptr);
    // The path box must match the frames still on show. If it took the failed name, the frames
    // would appear to come from that one.
    EXPECT_EQ(Find<QLineEdit>("Text7")->text(), shown);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
}

}  // namespace
}  // namespace kelma::ui
