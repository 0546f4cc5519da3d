// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "input_level_probe.h"

#include <QAudioSource>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelma::ui {

namespace {

/// The level is told this often: the bar follows speech and keying without flicker.
constexpr qint64 StretchMicroseconds = 50'000;

}  // namespace

InputLevelProbe::InputLevelProbe(QObject* parent) : QObject(parent) {}

InputLevelProbe::~InputLevelProbe() {
    Close();
}

bool InputLevelProbe::Open(const QAudioDevice& device) {
    Close();
    // The device's own format: nothing is converted for a level.
    const QAudioFormat format = device.preferredFormat();
    m_samples = std::make_unique<MonoSamples>(format);
    // Without a parent: see stopped_source.h.
    m_source = new QAudioSource(device, format);
    m_source->setBufferSize(format.bytesForDuration(StretchMicroseconds));
    m_stream = m_source->start();
    if (m_stream == nullptr || m_source->error() != QAudio::NoError) {
        Close();
        return false;
    }
    connect(m_stream, &QIODevice::readyRead, this, &InputLevelProbe::OnReadyRead);
    return true;
}

void InputLevelProbe::Close() {
    if (m_source == nullptr) {
        return;
    }
    m_source->disconnect(this);
    m_source->stop();
    // At once rather than later: the listening opens the same input next. It has no parent,
    // so nothing deletes its backend a second time.
    delete std::exchange(m_source, nullptr);
    m_stream = nullptr;
    emit peakHeard(0);
}

void InputLevelProbe::OnReadyRead() {
    if (m_stream == nullptr) {
        return;
    }
    const std::vector<float> samples = m_samples->Take(m_stream->readAll());
    if (samples.empty()) {
        return;
    }
    float peak = 0;
    for (const float sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    emit peakHeard(std::min(peak, 1.0F));
}

}  // namespace kelma::ui
