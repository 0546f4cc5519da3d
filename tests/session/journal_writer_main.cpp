// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// A listening run that never ends by itself: it keeps COUNT lines in a journal in FOLDER,
// says "ready" with the journal's path, and waits to be killed, as a window would be in
// the middle of a pass.

#include "session/listening_journal.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_writer FOLDER COUNT\n");
        return 2;
    }
    const QDateTime start =
        QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);
    kelma::ListeningJournal journal(QString::fromLocal8Bit(argv[1]), start);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    for (int line = 1; line <= count; ++line) {
        const kelma::JournalLine heard{
            start.addSecs(30 * line), 0.5 + line / 100.0,
            QStringLiteral("QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A %1 A").arg(line % 10)};
        if (const auto problem = journal.Append(heard)) {
            std::fprintf(stderr, "%s\n", qPrintable(*problem));
            return 1;
        }
    }
    std::printf("ready %s\n", qPrintable(journal.Path()));
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
