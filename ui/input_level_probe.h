// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "session/mono_samples.h"

#include <QAudioDevice>
#include <QObject>
#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;

namespace kelma::ui {

/// Opens a sound card input only to tell its level, as the Listen dialog shows the input
/// chosen before the listening opens it, and lets it go again.
class InputLevelProbe : public QObject {
    Q_OBJECT

  public:
    explicit InputLevelProbe(QObject* parent = nullptr);
    ~InputLevelProbe() override;

    /// Listens to `device`, and to nothing else from now on; false when it cannot be opened.
    bool Open(const QAudioDevice& device);
    /// Lets the input go, so that the listening can open it.
    void Close();
    bool IsOpen() const { return m_source != nullptr; }

  signals:
    /// The largest sample magnitude of the stretch just heard, 0 to 1.
    void peakHeard(float peak);

  private:
    void OnReadyRead();

    QAudioSource* m_source = nullptr;
    /// Owned by the source.
    QPointer<QIODevice> m_stream;
    std::unique_ptr<MonoSamples> m_samples;
};

}  // namespace kelma::ui
