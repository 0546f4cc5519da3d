// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// A window beside synthetic recordings of beacon passes, made from fixed seeds.

#include "decoder/frame_store.h"
#include "decoder/text_decoding.h"
#include "main_window_fixture.h"
#include "testsignals/cw_generator.h"
#include "ui/audio_window.h"

#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

namespace kelma::ui {

/// What a synthetic recording keys, and when.
struct KeyedPass {
    QString path;
    std::vector<std::string> lines;
    // In seconds from the start of the recording; entry i belongs to lines[i], so the line
    // numbered n is at index n - 1.
    std::vector<double> lineStarts;
    double seconds = 0;

    // Has no line end after the last line, which lets it be compared directly with the text of the
    // paste box.
    QString Text() const {
        QStringList texts;
        for (const std::string& line : lines) {
            texts << QString::fromStdString(line);
        }
        return texts.join(QLatin1Char('\n'));
    }

    /// The frames its true lines give.
    FrameStore Frames() const {
        FrameStore store;
        const QString text = Text().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The view points into the buffer of `text`, which must therefore outlive the call.
        // QString holds UTF-16, so its size already counts char16_t units.
        DecodeText(store, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                              static_cast<std::size_t>(text.size())));
        return store;
    }
};

class RecordingWindowTest : public WindowWithFilesTest {
  protected:
    // Lines and start times come from the synthesizer and not from a decode, so they are the truth
    // a test measures the decoder against. A failed write is recorded as a test failure, yet the
    // pass is still returned.
    KeyedPass WritePass(const QString& name, bench::PassOptions options,
                        const std::string& format = "wav16") {
        bench::PassSynthesizer pass(options);
        KeyedPass keyed{PathOf(name), pass.Lines(), pass.LineStarts(),
                        static_cast<double>(pass.TotalSamples()) / pass.SampleRate()};
        EXPECT_EQ(bench::WriteRecording(keyed.path.toStdString(), pass, format), "");
        return keyed;
    }

    static bench::PassOptions CleanPass(int frames, std::uint64_t seed) {
        bench::PassOptions options;
        options.frameCount = frames;
        options.seed = seed;
        options.snrDb = 10;
        return options;
    }

    /// Every record of `store` holds what the same record of `expected` holds.
    static void ExpectSameFrames(const FrameStore& store, const FrameStore& expected) {
        // Leaves only this helper when the counts differ; the calling test goes on.
        ASSERT_EQ(store.FrameCount(), expected.FrameCount());
        // Positions count from 1 up to and including FrameCount().
        for (int position = 1; position <= store.FrameCount(); ++position) {
            EXPECT_TRUE(store.Origin(position).Payload() == expected.Origin(position).Payload())
                << "frame " << position;
        }
    }

    // Null when no top-level widget bears the name, which is how a test tells that the window was
    // not opened.
    static AudioWindow* AudioWindowShown() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("Audio")) {
                return qobject_cast<AudioWindow*>(window);
            }
        }
        return nullptr;
    }
};

}  // namespace kelma::ui
