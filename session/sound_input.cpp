// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sound_input.h"

#include "pass_picture.h"
#include "stopped_source.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace kelma {

namespace {

/// The decoder works at 8 kHz; asking the sound server for it saves a resampling.
constexpr int PreferredRate = 8000;

/// How soon an input that went away is noticed: meanwhile the sound server feeds the
/// listening from another input.
constexpr std::chrono::milliseconds DeviceCheckInterval{500};

bool IsListed(const QAudioDevice& device) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const QAudioDevice& input) { return input.id() == device.id(); });
}

/// Why a source that was listening to `input` stopped with `error`.
QString StopReason(const QString& input, QAudio::Error error) {
    switch (error) {
        case QAudio::FatalError:
            // What Qt's PulseAudio backend reports when the server ends or its connection breaks.
            return SoundInput::tr("The input %1 stopped: connection to the sound server lost")
                .arg(input);
        case QAudio::IOError:
            return SoundInput::tr("The input %1 stopped: it could not be read").arg(input);
        case QAudio::OpenError:
            return SoundInput::tr("The input %1 stopped: it could not be opened again").arg(input);
        case QAudio::NoError:
        case QAudio::UnderrunError:
            break;
    }
    return SoundInput::tr("The input %1 stopped").arg(input);
}

}  // namespace

/// The decoder and its tap, with where their clock stands in the listening.
struct SoundInput::Decoding {
    SoundInput* owner = nullptr;
    int sampleRate = 0;
    std::int64_t fed = 0;
    double offsetSeconds = 0;
    std::unique_ptr<audio::WaterfallTap> tap;
    std::unique_ptr<audio::RecordingDecoder> decoder;

    void Begin(const audio::DecoderOptions& pins) {
        offsetSeconds = static_cast<double>(fed) / sampleRate;
        const double offset = offsetSeconds;
        SoundInput* const target = owner;
        // Results go to the owner's thread; the owner outlives the worker thread.
        tap = std::make_unique<audio::WaterfallTap>(
            PassPicture::RowsPerSecond,
            audio::WaterfallTap::Handlers{
                [target, offset](const audio::SpectrumRow& heard) {
                    audio::SpectrumRow row = heard;
                    row.seconds += offset;
                    QMetaObject::invokeMethod(
                        target, [target, row] { emit target->rowHeard(row); },
                        Qt::QueuedConnection);
                },
                [target, offset](const audio::TonePoint& heard) {
                    audio::TonePoint point = heard;
                    point.seconds += offset;
                    QMetaObject::invokeMethod(
                        target, [target, point] { emit target->toneHeard(point); },
                        Qt::QueuedConnection);
                },
                [target](double wpm) {
                    QMetaObject::invokeMethod(
                        target, [target, wpm] { emit target->speedHeard(wpm); },
                        Qt::QueuedConnection);
                },
                [target](const std::optional<audio::PinnedToneMiss>& miss) {
                    QMetaObject::invokeMethod(
                        target, [target, miss] { emit target->pinnedToneMissHeard(miss); },
                        Qt::QueuedConnection);
                }});
        audio::DecoderOptions options = pins;
        options.observer = tap.get();
        options.live = true;
        decoder = std::make_unique<audio::RecordingDecoder>(
            sampleRate, options, [target, offset](const audio::TranscribedLine& heard) {
                audio::TranscribedLine line = heard;
                line.startSeconds += offset;
                line.endSeconds += offset;
                QMetaObject::invokeMethod(
                    target, [target, line] { emit target->lineHeard(line); }, Qt::QueuedConnection);
            });
        decoder->SetProvisionalHandler([target](const std::string& heard) {
            QMetaObject::invokeMethod(
                target,
                [target, text = QString::fromStdString(heard)] {
                    emit target->provisionalHeard(text);
                },
                Qt::QueuedConnection);
        });
    }

    void End() {
        if (decoder) {
            decoder->Finish();
        }
        decoder.reset();
        tap.reset();
    }
};

SoundInput::SoundInput(QObject* parent)
    : QObject(parent),
      m_thread(new QThread(this)),
      m_workerContext(new QObject()),
      m_decoding(std::make_unique<Decoding>()),
      m_deviceCheck(new QTimer(this)) {
    m_decoding->owner = this;
    m_workerContext->moveToThread(m_thread);
    m_thread->start();
    m_deviceCheck->setInterval(DeviceCheckInterval);
    connect(m_deviceCheck, &QTimer::timeout, this, &SoundInput::CheckDeviceListed);
}

SoundInput::~SoundInput() {
    // Not from the event loop: this object goes, and the source with it at once. It has no
    // parent, so nothing deletes its backend a second time.
    if (m_source != nullptr) {
        m_source->stop();
        delete std::exchange(m_source, nullptr);
    }
    m_thread->quit();
    m_thread->wait();
    // Work still queued for the worker is dropped with its context; what the worker posted
    // to this object dies with it.
    delete m_workerContext;
}

void SoundInput::Post(std::function<void(Decoding&)> work) {
    Decoding* decoding = m_decoding.get();
    QMetaObject::invokeMethod(
        m_workerContext, [decoding, work = std::move(work)] { work(*decoding); },
        Qt::QueuedConnection);
}

std::optional<QString> SoundInput::Start(const QAudioDevice& device,
                                         const audio::DecoderOptions& options) {
    Q_ASSERT(m_source == nullptr);
    QAudioFormat format;
    format.setSampleRate(PreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
    }
    m_device = device;
    m_samples = std::make_unique<MonoSamples>(format);
    // Without a parent: see stopped_source.h.
    m_source = new QAudioSource(device, format);
    // A tenth of a second per block: the waterfall moves smoothly and nothing piles up.
    m_source->setBufferSize(format.bytesForDuration(100'000));
    connect(m_source, &QAudioSource::stateChanged, this, &SoundInput::OnStateChanged);
    m_stream = m_source->start();
    if (m_stream == nullptr || m_source->error() != QAudio::NoError) {
        const bool noServer = m_source->error() == QAudio::FatalError;
        delete m_source;
        m_source = nullptr;
        m_stream = nullptr;
        return noServer ? tr("The input %1 could not be opened: no connection to the sound server")
                              .arg(device.description())
                        : tr("The input %1 could not be opened").arg(device.description());
    }
    connect(m_stream, &QIODevice::readyRead, this, &SoundInput::OnReadyRead);
    // Qt's PulseAudio backend says nothing when an input goes: the server moves the stream
    // to another input, and only the list of inputs shows it.
    if (IsListed(device)) {
        m_deviceCheck->start();
    }
    const int rate = format.sampleRate();
    Post([rate, options](Decoding& decoding) {
        decoding.sampleRate = rate;
        decoding.fed = 0;
        decoding.Begin(options);
    });
    return std::nullopt;
}

void SoundInput::SetOptions(const audio::DecoderOptions& options) {
    if (m_source == nullptr) {
        return;
    }
    Post([options](Decoding& decoding) {
        decoding.End();
        decoding.Begin(options);
    });
}

void SoundInput::Stop() {
    if (m_source == nullptr) {
        return;
    }
    OnReadyRead();  // what the device still holds
    m_deviceCheck->stop();
    m_source->disconnect(this);
    StopAndLetGo(std::exchange(m_source, nullptr));
    m_stream = nullptr;
    EndDecoding();
}

void SoundInput::EndDecoding() {
    Post([](Decoding& decoding) {
        decoding.End();
        SoundInput* owner = decoding.owner;
        QMetaObject::invokeMethod(
            owner, [owner] { emit owner->stopped(); }, Qt::QueuedConnection);
    });
}

void SoundInput::OnReadyRead() {
    if (m_stream == nullptr) {
        return;
    }
    const QByteArray bytes = m_stream->readAll();
    if (bytes.isEmpty()) {
        return;
    }
    Post([samples = m_samples->Take(bytes)](Decoding& decoding) {
        if (decoding.decoder) {
            decoding.decoder->Put(samples);
            decoding.fed += static_cast<std::int64_t>(samples.size());
        }
    });
}

void SoundInput::OnStateChanged() {
    if (m_source == nullptr || m_source->error() == QAudio::NoError ||
        m_source->error() == QAudio::UnderrunError) {
        return;
    }
    Fail(StopReason(m_device.description(), m_source->error()));
}

void SoundInput::CheckDeviceListed() {
    if (m_source != nullptr && !IsListed(m_device)) {
        Fail(tr("The input %1 stopped: it was unplugged or removed").arg(m_device.description()));
    }
}

void SoundInput::Fail(const QString& reason) {
    // In the source's own state change a failed stream may already have taken the device
    // with it: neither is touched again, and the source goes once its signal has returned.
    m_deviceCheck->stop();
    m_stream = nullptr;
    m_source->disconnect(this);
    LetGo(std::exchange(m_source, nullptr));
    m_failure = reason;
    // Queued, as the lines and `stopped` are: whoever hears it may end this object.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
    EndDecoding();
}

}  // namespace kelma
