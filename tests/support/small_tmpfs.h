// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// A folder on a file system of its own, a few pages of memory, that a test fills to the
// last byte: a disk that runs full in the middle of a write.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace kelma::test {

class SmallTmpfs {
  public:
    /// In a fixture's SetUp: mounts it at `folder`, or skips the test where that cannot be
    /// done, and fails it where the run asks for it (KELMA_REQUIRE_TMPFS, as CI does as root).
    void MountOrSkip(const QString& folder) {
        m_folder = folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        const bool required = std::getenv("KELMA_REQUIRE_TMPFS") != nullptr;
        if (geteuid() != 0 ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0) {
            ASSERT_FALSE(required) << "no tmpfs could be mounted: " << std::strerror(errno);
            GTEST_SKIP()
                << "no tmpfs could be mounted (it needs root); the full disk was not tried";
        }
        m_mounted = true;
    }
    ~SmallTmpfs() {
        if (m_mounted) {
            EXPECT_EQ(umount(QFile::encodeName(m_folder).constData()), 0) << std::strerror(errno);
        }
    }

    QString PathOn(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    /// Takes every byte it has left.
    void Fill() const {
        QFile filler(PathOn(FillerName));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        for (const qsizetype size : {qsizetype{512}, qsizetype{1}}) {
            const QByteArray block(size, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
    }
    /// Gives back what `Fill` took.
    void Free() const { ASSERT_TRUE(QFile::remove(PathOn(FillerName))); }

  private:
    static constexpr auto FillerName = "filler";
    QString m_folder;
    bool m_mounted = false;
};

}  // namespace kelma::test
