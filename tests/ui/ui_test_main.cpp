// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// GoogleTest with a QApplication, for tests that drive real widgets (offscreen in CI).

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // No test needs a display; listing the tests at build time must not need one either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Tests that need another locale set it themselves; the rest read full stops.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
