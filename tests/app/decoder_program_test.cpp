// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The window program itself as a desktop and a terminal start it.

#include "ui/desktop_identity.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace kelma {
namespace {

struct ProgramRun {
    int exitCode;
    QString out;
    QString err;
};

/// A scratch folder for the settings and files of one run of the program.
class DecoderProgramTest : public testing::Test {
  protected:
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
        // No listening run of the user's own is offered back at start.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path());
        return environment;
    }

    ProgramRun Run(const QStringList& arguments) const {
        QProcess program;
        program.setProcessEnvironment(Environment());
        program.start(QStringLiteral(KELMA_DECODER_PROGRAM), arguments);
        EXPECT_TRUE(program.waitForFinished(30'000)) << "the program did not end";
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    QTemporaryDir m_folder;
};

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool succeeds;
    const char* saysOnOut;
    const char* saysOnErr;
    friend void PrintTo(const CommandLineCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
};

class CommandLineTest : public DecoderProgramTest,
                        public testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersAndEnds) {
    const CommandLineCase& expected = GetParam();
    const ProgramRun run = Run(expected.arguments);
    EXPECT_EQ(run.exitCode == 0, expected.succeeds) << run.exitCode;
    EXPECT_TRUE(run.out.contains(QString::fromUtf8(expected.saysOnOut))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(expected.saysOnErr))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"version", {"--version"}, true, "kelma4-decoder " KELMA_VERSION "\n", ""},
        CommandLineCase{"help", {"--help"}, true, "[options] [FILE]", ""},
        CommandLineCase{"help_names_the_file", {"-h"}, true, "A beacon log to open at start.", ""},
        CommandLineCase{"unknown_option", {"--frames=3"}, false, "", "Unknown option 'frames'"},
        CommandLineCase{"two_logs", {"a.log", "b.log"}, false, "", "one log at most"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(DecoderProgramTest, OpensTheLogGivenAtStart) {
    const QString log = m_folder.filePath(QStringLiteral("pass.log"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELMA_SAMPLE_LOG), log));
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.setWorkingDirectory(m_folder.path());
    // A name relative to the folder it starts in, as a shell gives it.
    program.start(QStringLiteral(KELMA_DECODER_PROGRAM), {QStringLiteral("pass.log")});
    ASSERT_TRUE(program.waitForStarted());
    // The window writes the info file beside a log once it has read it, and then keeps the
    // log among the recent logs, in the user's settings folder.
    const QString info = m_folder.filePath(QStringLiteral("pass.info"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(info).size() > 0; }, 30'000));
    const QString settings =
        m_folder.filePath(QStringLiteral("kelma4-decoder/kelma4-decoder.conf"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(settings);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(log.toUtf8());
        },
        30'000));
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished();
}

TEST(DesktopIdentity, TheWindowNamesTheDesktopFileThatLaunchesIt) {
    const QString before = QGuiApplication::applicationName();
    ui::NameApplicationForTheDesktop();
    EXPECT_EQ(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
              QFileInfo(QStringLiteral(KELMA_DESKTOP_FILE)).fileName());
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("kelma4-decoder"));
    QGuiApplication::setApplicationName(before);

    QFile desktopFile(QStringLiteral(KELMA_DESKTOP_FILE));
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(desktopFile.readAll()).split(QLatin1Char('\n'));
    // A file manager hands the chosen log to the program.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=kelma4-decoder %f")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=text/plain;")));
}

}  // namespace
}  // namespace kelma
