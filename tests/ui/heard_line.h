// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/transcribed_line.h"

#include <QString>

namespace kelma::ui {

/// A beacon line as the decoder hands it over, sure of every character.
inline audio::TranscribedLine HeardLine(const QString& text) {
    audio::TranscribedLine line;
    line.text = text.toStdString();
    line.confidence.assign(line.text.size(), 1.0);
    line.beacon = true;
    return line;
}

}  // namespace kelma::ui
