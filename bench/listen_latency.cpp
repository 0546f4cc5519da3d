// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// How long after a line's last element its frame shows in the window's box and its row is in
// the live log, and how much processor time the window takes while it listens. A generated
// pass is played into the test sound server (start it with tools/start-test-sound-server)
// while the real window listens to it; a line's end is known from the generator, as the
// second of the recording at which its last element ends, counted from when the player
// began. The player's own start-up and the server's buffers are part of the figures, as they
// are of what a station sees; a source of the tool's own tells how late the first sound
// reached an input. "decoder" is the decoder alone, fed the same signal as fast as it goes:
// how much audio after a line's end it needs to give a line, and how long that block took.
//
//   listen_latency [--frames N] [--wpm W] [--seed S] [--decoder-only]

#include "audio/recording_decoder.h"
#include "testsignals/cw_generator.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

using kelma::ui::MainWindow;

struct Options {
    int frames = 12;
    double wpm = 20;
    std::uint64_t seed = 5;
    /// The decoder alone, with no sound server and no window.
    bool decoderOnly = false;
};

Options ParseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype index = 1; index < arguments.size(); index += 2) {
        const QString& name = arguments[index];
        if (name == QStringLiteral("--decoder-only")) {
            options.decoderOnly = true;
            --index;
            continue;
        }
        if (index + 1 == arguments.size()) {
            break;
        }
        const QString& value = arguments[index + 1];
        if (name == QStringLiteral("--frames")) {
            options.frames = value.toInt();
        } else if (name == QStringLiteral("--wpm")) {
            options.wpm = value.toDouble();
        } else if (name == QStringLiteral("--seed")) {
            options.seed = value.toULongLong();
        }
    }
    return options;
}

std::optional<QAudioDevice> TestInput() {
    const QByteArray source =
        qEnvironmentVariable("KELMA_TEST_SOURCE", "kelma_test_input").toUtf8();
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == source) {
            return input;
        }
    }
    return std::nullopt;
}

/// User and system time of the whole process, every thread's, in seconds.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

qsizetype LogRows(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? std::max<qsizetype>(file.readAll().count('\n') - 1, 0)
                                          : 0;
}

/// Seconds from each line's end to when it was seen; lines not seen are left out.
std::vector<double> Delays(const std::vector<double>& seen, const std::vector<double>& ends) {
    std::vector<double> delays;
    for (std::size_t index = 0; index < seen.size() && index < ends.size(); ++index) {
        delays.push_back(seen[index] - ends[index]);
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

void Report(const char* what, const std::vector<double>& delays, std::size_t lines) {
    if (delays.empty()) {
        std::printf("%-10s none of %zu lines seen before Stop\n", what, lines);
        return;
    }
    const std::size_t middle = delays.size() / 2;
    const double median =
        delays.size() % 2 == 1 ? delays[middle] : (delays[middle - 1] + delays[middle]) / 2;
    std::printf("%-10s %zu of %zu lines: median %.3f s, worst %.3f s, best %.3f s\n", what,
                delays.size(), lines, median, delays.back(), delays.front());
}

/// What the decoder alone does, listening: where in the signal it gives each line (the
/// seconds of audio it had been fed by then) and how long, by the clock, the block of audio
/// that gave it took to decode. What the window adds is the rest.
struct DecoderAlone {
    std::vector<double> readOuts;
    std::vector<double> searchSeconds;
};

DecoderAlone DecodeAlone(const kelma::bench::PassOptions& options) {
    kelma::bench::PassSynthesizer pass(options);
    DecoderAlone alone;
    std::int64_t fed = 0;
    bool gave = false;
    kelma::audio::DecoderOptions live;
    live.live = true;
    kelma::audio::RecordingDecoder decoder(pass.SampleRate(), live, [&](const auto&) {
        alone.readOuts.push_back(static_cast<double>(fed) / pass.SampleRate());
        gave = true;
    });
    // Blocks as the sound card hands them over: a tenth of a second.
    std::vector<float> block(static_cast<std::size_t>(pass.SampleRate() / 10));
    QElapsedTimer clock;
    while (const std::size_t count = pass.Render(block)) {
        fed += static_cast<std::int64_t>(count);
        gave = false;
        clock.start();
        decoder.Put(std::span<const float>(block.data(), count));
        if (gave) {
            alone.searchSeconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
    }
    std::sort(alone.searchSeconds.begin(), alone.searchSeconds.end());
    return alone;
}

void ReportDecoderAlone(const kelma::bench::PassOptions& options, const std::vector<double>& ends) {
    const DecoderAlone alone = DecodeAlone(options);
    Report("decoder", Delays(alone.readOuts, ends), ends.size());
    if (!alone.searchSeconds.empty()) {
        std::printf("%-10s the block that gives a line takes %.3f s (median), %.3f s (worst)\n", "",
                    alone.searchSeconds[alone.searchSeconds.size() / 2],
                    alone.searchSeconds.back());
    }
}

/// How late the sound reaches an input at all: a source of its own on the test input, in
/// small blocks, notes when the first sample that is not silence arrives. The recording's
/// noise begins at its first sample, the null sink's silence is exact zeros.
class FirstSound {
  public:
    FirstSound(const QAudioDevice& input, const QElapsedTimer& clock) : m_clock(clock) {
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        m_source = std::make_unique<QAudioSource>(input, format);
        m_source->setBufferSize(format.bytesForDuration(10'000));
        m_stream = m_source->start();
        QObject::connect(m_stream, &QIODevice::readyRead, [this] { Read(); });
    }

    /// Seconds from the clock's start; none before any sound came.
    std::optional<double> ArrivedAt() const { return m_arrivedAt; }

  private:
    void Read() {
        const QByteArray bytes = m_stream->readAll();
        if (m_arrivedAt) {
            return;
        }
        const auto* samples = reinterpret_cast<const float*>(bytes.constData());
        const qsizetype count = bytes.size() / static_cast<qsizetype>(sizeof(float));
        for (qsizetype index = 0; index < count; ++index) {
            if (samples[index] != 0.0F) {
                // The block ends now; the sound began that many samples before its end.
                m_arrivedAt = static_cast<double>(m_clock.nsecsElapsed()) / 1e9 -
                              static_cast<double>(count - index) / 8000;
                return;
            }
        }
    }

    const QElapsedTimer& m_clock;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_stream = nullptr;
    std::optional<double> m_arrivedAt;
};

/// When, in seconds from the player's start, each frame showed in the box and each row was in
/// the log, and the first sound reached an input; with the processor time taken meanwhile and
/// the seconds it took.
struct Seen {
    std::vector<double> inBox;
    std::vector<double> inLog;
    double processor = 0;
    double wall = 0;
    std::optional<double> firstSound;
};

struct PassFiles {
    QString log;
    QString recording;
    QString player;
};

/// Plays the pass into the test sound server while `window`, listening, hears it; until `lines`
/// rows are in the log or `waitSeconds` have gone.
Seen WatchThePass(MainWindow& window, const QAudioDevice& input, const PassFiles& files,
                  double waitSeconds, std::size_t lines) {
    Seen seen;
    // Read only once the event loop runs, after the player began and the clock with it.
    QElapsedTimer clock;
    const FirstSound probe(input, clock);
    QProcess playing;
    playing.start(files.player, {QStringLiteral("--device=") +
                                     qEnvironmentVariable("KELMA_TEST_SINK", "kelma_test_sink"),
                                 files.recording});
    playing.waitForStarted();
    clock.start();
    const double processorStart = ProcessorSeconds();
    // Looked at far more often than lines come, and cheaply (the log is read only when it
    // grew), so that the processor time is the window's.
    QTimer look;
    look.setInterval(5);
    qint64 logSize = 0;
    QEventLoop waiting;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        while (static_cast<int>(seen.inBox.size()) < window.Store().FrameCount()) {
            seen.inBox.push_back(now);
        }
        if (const qint64 size = QFileInfo(files.log).size(); size != logSize) {
            logSize = size;
            while (static_cast<qsizetype>(seen.inLog.size()) < LogRows(files.log)) {
                seen.inLog.push_back(now);
            }
        }
        if (seen.inLog.size() >= lines || now > waitSeconds) {
            waiting.quit();
        }
    });
    look.start();
    waiting.exec();
    seen.processor = ProcessorSeconds() - processorStart;
    seen.wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    seen.firstSound = probe.ArrivedAt();
    playing.waitForFinished();
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const Options options = ParseOptions(QApplication::arguments());
    kelma::bench::PassOptions passOptions;
    passOptions.frameCount = options.frames;
    passOptions.seed = options.seed;
    passOptions.snrDb = 10;
    passOptions.wpm = options.wpm;
    passOptions.leadSeconds = 1;
    if (options.decoderOnly) {
        ReportDecoderAlone(passOptions, kelma::bench::PassSynthesizer(passOptions).LineEnds());
        return 0;
    }
    const std::optional<QAudioDevice> input = TestInput();
    const QString player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    if (!input || player.isEmpty()) {
        std::fprintf(stderr,
                     "needs the test sound server and paplay: run under "
                     "eval \"$(tools/start-test-sound-server)\"\n");
        return 2;
    }
    QTemporaryDir folder;
    kelma::bench::PassSynthesizer pass(passOptions);
    const std::vector<double> ends = pass.LineEnds();
    const QString recording = folder.filePath(QStringLiteral("pass.wav"));
    if (const std::string problem =
            kelma::bench::WriteRecording(recording.toStdString(), pass, "wav16");
        !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }

    MainWindow window;
    window.SetJournalFolder(folder.filePath(QStringLiteral("journals")));
    const QString log = folder.filePath(QStringLiteral("live.csv"));
    window.SetLiveLogPathChooser([log](QWidget*) { return log; });
    window.findChild<QAction*>(QStringLiteral("MenuAudioLogFrames"))->trigger();
    window.SetInputChooser([input](QWidget*) { return input; });
    window.show();
    window.findChild<QAction*>(QStringLiteral("MenuAudioListen"))->trigger();
    if (!window.IsListening()) {
        std::fprintf(stderr, "the window could not listen to the test input\n");
        return 2;
    }

    const double waitSeconds = static_cast<double>(pass.TotalSamples()) / pass.SampleRate() + 10;
    const Seen seen =
        WatchThePass(window, *input, {log, recording, player}, waitSeconds, ends.size());
    window.StopListening();

    std::printf("pass: %d lines at %.0f wpm, %.1f s\n", options.frames, options.wpm,
                static_cast<double>(pass.TotalSamples()) / pass.SampleRate());
    ReportDecoderAlone(passOptions, ends);
    if (seen.firstSound) {
        std::printf("%-10s the first sound reached an input %.3f s after the player began\n", "",
                    *seen.firstSound);
    }
    Report("box", Delays(seen.inBox, ends), ends.size());
    Report("live log", Delays(seen.inLog, ends), ends.size());
    std::printf("processor: %.2f s in %.1f s listening, %.1f %% of one core\n", seen.processor,
                seen.wall, 100 * seen.processor / seen.wall);
    return 0;
}
