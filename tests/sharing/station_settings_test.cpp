// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/station_settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelma {
namespace {

// Checks that station settings survive a trip through an INI file and that a file without them
// gives the defaults. Saving and loading use separate QSettings objects on the same path, and the
// writer is destroyed first, since its destructor writes out pending changes. The lower-case
// locator must come back as typed, not tidied.
TEST(StationSettings, ComeBackAsSavedFromANewSettingsObject) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("settings.ini");
    const StationSettings saved{"DL1ABC/P", "jo62qm", 12345, QUrl("https://example.org/api/")};
    {
        QSettings settings(path, QSettings::IniFormat);
        SaveStationSettings(settings, saved);
    }
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(LoadStationSettings(settings), saved);
}

TEST(StationSettings, StartEmptyWithSharingOff) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QSettings settings(folder.filePath("none.ini"), QSettings::IniFormat);
    const StationSettings station = LoadStationSettings(settings);
    EXPECT_EQ(station, StationSettings{});
    // Equality with a default object would still hold if the default itself named a server, so the
    // empty address is checked apart.
    EXPECT_TRUE(station.serverAddress.isEmpty());
}

}  // namespace
}  // namespace kelma
