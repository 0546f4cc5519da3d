// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/desktop_identity.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    kelma::ui::NameApplicationForTheDesktop();
    QApplication::setApplicationVersion(QStringLiteral(KELMA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Decodes the CW telemetry beacon of the satellite KELMA-4 in a window: paste the beacon "
        "lines or open a log of them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A beacon log to open at start."),
                                 QStringLiteral("[FILE]"));

    // --help and --version answer before the window system starts, so that they work on a
    // terminal without a display too. Qt's own options (-style, -platform) are still unknown
    // here, and only QApplication takes them out.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(version)) {
        // The help names the program as it was called.
        const QCoreApplication terminalOnly(argc, argv);
        if (parser.isSet(help)) {
            parser.showHelp();
        }
        parser.showVersion();
    }

    QApplication application(argc, argv);
    // Ends with a message for an unknown option.
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "kelma4-decoder: one log at most, not %lld\n",
                     static_cast<long long>(files.size()));
        return 1;
    }

    kelma::ui::MainWindow window;
    window.adjustSize();
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    window.OfferLeftOverRuns();
    if (!files.isEmpty()) {
        window.OpenLogPath(QFileInfo(files.front()).absoluteFilePath());
    }
    return QApplication::exec();
}
