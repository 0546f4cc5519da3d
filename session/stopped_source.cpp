// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "stopped_source.h"

#include <QAudioSource>
#include <QCoreApplication>
#include <QTimer>

namespace kelma {

void StopAndLetGo(QAudioSource* source) {
    source->stop();
    LetGo(source);
}

void LetGo(QAudioSource* source) {
    // From a timer of its own rather than deleteLater: no other deferred deletion is under
    // way when the backend runs the event loop. At the program's end at the latest.
    QTimer::singleShot(0, QCoreApplication::instance(), [source] { delete source; });
}

}  // namespace kelma
