// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "listening.h"

#include "listening_journal.h"
#include "sound_input.h"

#include <QDir>

#include <cmath>
#include <utility>

namespace kelma {

Listening::Listening(const QString& journalFolder, QObject* parent)
    : QObject(parent), m_runs(journalFolder) {}

std::optional<QString> Listening::Start(const QAudioDevice& device,
                                        const audio::DecoderOptions& options,
                                        const QDateTime& start) {
    Stop();
    auto* input = new SoundInput(this);
    // One clock for the lines' times and their journal.
    const HeardRuns::Run run = m_runs.Begin(start.toUTC());
    ConnectInput(input, run);
    if (std::optional<QString> problem = input->Start(device, options)) {
        delete input;
        return problem;
    }
    MuteEarlierInput();
    m_input = input;
    m_latestInput = input;
    m_latestRun = run;
    return std::nullopt;
}

void Listening::ConnectInput(SoundInput* input, const HeardRuns::Run& run) {
    connect(input, &SoundInput::lineHeard, this,
            [this, run](const audio::TranscribedLine& line) { TakeLine(run, line, true); });
    connect(input, &SoundInput::provisionalHeard, this, [this, input](const QString& text) {
        // Stopped, it reads out what it held: that comes as lines alone.
        if (m_input == input) {
            emit provisionalHeard(text);
        }
    });
    connect(input, &SoundInput::rowHeard, this, &Listening::rowHeard);
    connect(input, &SoundInput::toneHeard, this, &Listening::toneHeard);
    connect(input, &SoundInput::speedHeard, this, &Listening::speedHeard);
    connect(input, &SoundInput::pinnedToneMissHeard, this, &Listening::pinnedToneMissHeard);
    connect(input, &SoundInput::failed, this, [this, input](const QString& reason) {
        // It has let go of the device and goes once the decoder has read out what it held.
        if (m_input == input) {
            m_input = nullptr;
            emit stoppedListening();
        }
        emit failed(reason);
    });
    connect(input, &SoundInput::stopped, this, [this, input] { emit ended(input->Failure()); });
    connect(input, &SoundInput::stopped, input, &QObject::deleteLater);
}

void Listening::MuteEarlierInput() {
    if (m_latestInput == nullptr) {
        return;
    }
    // The previous listening still reads out what it held. Its lines follow as Stop
    // promised, untimed like the box's other earlier lines; its rows, tone and end are its
    // own and must not show as this listening's.
    m_latestInput->disconnect(this);
    connect(m_latestInput, &SoundInput::lineHeard, this,
            [this, earlier = m_latestRun](const audio::TranscribedLine& line) {
                TakeLine(earlier, line, false);
            });
}

void Listening::Stop() {
    if (m_input == nullptr) {
        return;
    }
    // It ends itself once the decoder has read out what it still holds.
    std::exchange(m_input, nullptr)->Stop();
    emit stoppedListening();
}

void Listening::Abandon() {
    if (m_input == nullptr) {
        return;
    }
    delete std::exchange(m_input, nullptr);
    emit stoppedListening();
}

void Listening::SetOptions(const audio::DecoderOptions& options) {
    if (m_input != nullptr) {
        m_input->SetOptions(options);
    }
}

void Listening::TakeLine(const HeardRuns::Run& run, const audio::TranscribedLine& line,
                         bool timed) {
    // On disk first: should showing it fail, the line is kept all the same. Its seconds count
    // from its own run's start, also when it is read out after a new listening began.
    const JournalLine kept{run->Start().addMSecs(std::llround(line.startSeconds * 1000)),
                           line.PayloadConfidence(), QString::fromStdString(line.text),
                           line.beacon};
    const std::optional<QString> problem = run->Append(kept);
    emit lineHeard(line, timed);
    if (problem) {
        // The line is given; only the copy that would survive a crash is missing.
        emit journalFailed(tr("Heard lines not kept on disk in %1: %2")
                               .arg(QDir::toNativeSeparators(run->Path()), *problem));
    }
}

}  // namespace kelma
