// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QSettings>

namespace kelma::ui {

/// What the program remembers between runs (on Linux ~/.config/kelma4-decoder/
/// kelma4-decoder.conf). Named here rather than after the application, whose names tests and
/// tools may change.
class UserSettings : public QSettings {
  public:
    UserSettings()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kelma4-decoder"),
                    QStringLiteral("kelma4-decoder")) {}
};

}  // namespace kelma::ui
