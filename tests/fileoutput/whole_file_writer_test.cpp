// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "fileoutput/whole_file_writer.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kelma {
namespace {

// Checks how WriteWholeFile replaces a file's content and how IsSameFile compares two paths, on
// real files in a temporary folder. Each test sets up files, links or other entries, makes the
// call and then looks at the folder itself, so that side effects count as well as the returned
// value. An empty result means success; otherwise a FileProblem carries the path and a reason.
class WholeFileWriterTest : public test::TempFolderTest {
  protected:
    // The mask drops the file type bits of st_mode and keeps the permission bits with set-user-ID,
    // set-group-ID and sticky, so the result compares directly with an octal mode.
    static mode_t Mode(const QString& path) {
        struct stat status {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
        return status.st_mode & 07777;
    }
};

TEST_F(WholeFileWriterTest, ReplacesARegularFileWholeAndKeepsItsPermissions) {
    // The old content is far longer than the new, so writing over it without cutting the file
    // would leave a tail of x.
    const QString path = WriteFile(QStringLiteral("out.csv"), QByteArray(5000, 'x'));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(WriteWholeFile(path, "new"), std::nullopt);
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Mode(path), 0600u);
    // Hidden entries are listed too, because a temporary file whose name starts with a dot would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.csv")})
        << "nothing of the writing is left beside it";
}

TEST_F(WholeFileWriterTest, WritesThroughALinkWhenAskedAndKeepsTheLink) {
    const QString target = WriteFile(QStringLiteral("target.csv"), "old");
    const QString link = PathOf(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(WriteWholeFile(link, "new", LinkHandling::WriteThrough), std::nullopt);
    EXPECT_EQ(Contents(target), "new");
    // Renaming a new file onto the link's own path would pass the content check of a reader but
    // turn the link into a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(WholeFileWriterTest, RefusesWhatIsNoFileToReplace) {
    const QString target = WriteFile(QStringLiteral("target.txt"), "kept");
    ASSERT_TRUE(QFile::link(target, PathOf(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("missing")), PathOf(QStringLiteral("dangling"))));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder")));
    // A plain open of a FIFO for writing waits until somebody reads from it, so this case would
    // hang if the writer opened it that way before looking at its type.
    ASSERT_EQ(mkfifo(QFile::encodeName(PathOf(QStringLiteral("fifo"))).constData(), 0644), 0);
    struct Case {
        const char* name;
        LinkHandling links;
    };
    // The dangling link is refused under both settings: following it leads to no existing file
    // that could be replaced.
    for (const Case& refused :
         {Case{"link", LinkHandling::Refuse}, Case{"dangling", LinkHandling::Refuse},
          Case{"dangling", LinkHandling::WriteThrough}, Case{"folder", LinkHandling::WriteThrough},
          Case{"fifo", LinkHandling::WriteThrough}}) {
        const QString path = PathOf(QLatin1String(refused.name));
        const std::optional<FileProblem> problem = WriteWholeFile(path, "new", refused.links);
        ASSERT_TRUE(problem) << refused.name;
        // The problem names the path as the caller gave it, not the target of a link.
        EXPECT_EQ(problem->path, path);
        EXPECT_FALSE(problem->reason.isEmpty());
    }
    EXPECT_EQ(Contents(target), "kept");
    // Writing through the dangling link would have created this file, so its absence shows that
    // the refusal came first.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("missing"))));
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("folder"))).isDir());
}

TEST_F(WholeFileWriterTest, TellsTheSystemsReasonForAFolderItCannotWriteIn) {
    const std::optional<FileProblem> problem =
        WriteWholeFile(PathOf(QStringLiteral("no-such-folder/out.csv")), "new");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->reason, QStringLiteral("No such file or directory"));
}

// Both regular files hold the same bytes, so comparing contents would wrongly match them; only the
// identity of the file counts. A path that does not exist is the same as no file and gives false.
TEST_F(WholeFileWriterTest, SameFileSeesThroughLinksAndHardLinks) {
    const QString file = WriteFile(QStringLiteral("pass.txt"), "log");
    const QString other = WriteFile(QStringLiteral("other.txt"), "log");
    ASSERT_TRUE(QFile::link(file, PathOf(QStringLiteral("soft"))));
    // QFile::link makes a symbolic link here, so the hard link needs the POSIX call.
    ASSERT_EQ(link(QFile::encodeName(file).constData(),
                   QFile::encodeName(PathOf(QStringLiteral("hard"))).constData()),
              0);
    EXPECT_TRUE(IsSameFile(file, PathOf(QStringLiteral("soft"))));
    EXPECT_TRUE(IsSameFile(file, PathOf(QStringLiteral("hard"))));
    EXPECT_FALSE(IsSameFile(file, other));
    EXPECT_FALSE(IsSameFile(file, PathOf(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace kelma
