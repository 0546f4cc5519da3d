// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sound_input.h"

#include "session/pass_picture.h"

#include <QAudioSource>
#include <QThread>

namespace kelma::ui {

namespace {

/// The decoder works at 8 kHz; asking the sound server for it saves a resampling.
constexpr int PreferredRate = 8000;

}  // namespace

/// The decoder and its tap, with where their clock stands in the listening.
struct SoundInput::Decoding {
    // Set once in the constructor before the thread starts; after that, the fields here are
    // touched by work run through Post, on the worker thread, so they need no lock.
    SoundInput* owner = nullptr;
    int sampleRate = 0;
    // Mono samples put into decoders since Start. A change of options leaves it standing, which
    // keeps times continuous.
    std::int64_t fed = 0;
    double offsetSeconds = 0;
    std::unique_ptr<audio::WaterfallTap> tap;
    std::unique_ptr<audio::RecordingDecoder> decoder;

    // A new decoder counts its time from zero, so what was fed before it becomes an offset added
    // to each time it reports. With 240,000 samples fed at 8000 Hz the offset is 30 s, and a row
    // heard at 1.5 s goes out as 31.5 s. A previous decoder must have gone through End first,
    // since its tap is replaced here.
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
                }});
        audio::DecoderOptions options = pins;
        // The decoder gets a bare pointer to the tap, so the tap is made before it and released
        // after it.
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
    }

    // Finish runs while the tap still exists, so whatever it reports still carries this decoder's
    // offset. Without a decoder this does nothing.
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
      m_decoding(std::make_unique<Decoding>()) {
    m_decoding->owner = this;
    // An object with a parent cannot change threads, hence a context without one, deleted by hand
    // in the destructor.
    m_workerContext->moveToThread(m_thread);
    m_thread->start();
}

SoundInput::~SoundInput() {
    if (m_source != nullptr) {
        m_source->stop();
    }
    m_thread->quit();
    // Queued work holds a bare pointer to m_decoding, which is destroyed after this body; the
    // thread must have ended by then.
    m_thread->wait();
    // Work still queued for the worker is dropped with its context; what the worker posted
    // to this object dies with it.
    delete m_workerContext;
}

// Runs `work` later on the worker thread, in the order posted. Start, option changes, sample
// blocks and Stop therefore take effect in the order they were made here.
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
        // This format may have another rate or channel count, so the sample converter and the
        // decoder's rate are both taken from `format` afterwards.
        format = device.preferredFormat();
    }
    m_device = device;
    m_samples = std::make_unique<MonoSamples>(format);
    m_source = new QAudioSource(device, format, this);
    // A tenth of a second per block: the waterfall moves smoothly and nothing piles up.
    m_source->setBufferSize(format.bytesForDuration(100'000));
    connect(m_source, &QAudioSource::stateChanged, this, &SoundInput::OnStateChanged);
    m_stream = m_source->start();
    if (m_stream == nullptr || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_stream = nullptr;
        return tr("The input %1 could not be opened").arg(device.description());
    }
    connect(m_stream, &QIODevice::readyRead, this, &SoundInput::OnReadyRead);
    const int rate = format.sampleRate();
    Post([rate, options](Decoding& decoding) {
        decoding.sampleRate = rate;
        decoding.fed = 0;
        decoding.Begin(options);
    });
    return std::nullopt;
}

// Blocks posted earlier still reach the old decoder and later ones the new, so no samples are
// dropped at the change.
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
    // Must come before m_stream is cleared, or OnReadyRead would return at once.
    OnReadyRead();  // what the device still holds
    // Stopping changes the source's state, which must not call OnStateChanged again.
    m_source->disconnect(this);
    m_source->stop();
    // Stop may be running inside this source's own stateChanged signal, so it cannot be deleted on
    // the spot.
    m_source->deleteLater();
    m_source = nullptr;
    m_stream = nullptr;
    Post([](Decoding& decoding) {
        decoding.End();
        SoundInput* owner = decoding.owner;
        // Queued behind the results End has just posted, so `stopped` arrives after the last line.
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
            // Counted after Put, so a decoder begun next starts exactly where this block ends.
            decoding.fed += static_cast<std::int64_t>(samples.size());
        }
    });
}

void SoundInput::OnStateChanged() {
    // An underrun does not end the listening. After Stop the source is null, so one failure is
    // reported once.
    if (m_source != nullptr && m_source->error() != QAudio::NoError &&
        m_source->error() != QAudio::UnderrunError) {
        const QString reason = tr("The input %1 failed").arg(m_device.description());
        Stop();
        // Emitted directly, so it comes before the queued `stopped`.
        emit failed(reason);
    }
}

}  // namespace kelma::ui
