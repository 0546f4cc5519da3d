// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

class QAudioSource;

namespace kelma {

// Qt's QAudioSource gives its backend object the source's own parent, and the PulseAudio
// backend's destructor runs the event loop. A source with a parent, or deleted through
// deleteLater, could thus be deleted twice: as its parent's child and as the source's part,
// or by its own deferred deletion run from inside that loop. Listen and then Stop at once
// crashed the window so. Our sources have no parent; a source let go while its owner lives
// goes through these, and one whose owner goes goes with it, at once.

/// Stops `source`, which lets the input go at once, and deletes it from the event loop.
void StopAndLetGo(QAudioSource* source);

/// Deletes `source`, which has stopped by itself, from the event loop.
void LetGo(QAudioSource* source);

}  // namespace kelma
