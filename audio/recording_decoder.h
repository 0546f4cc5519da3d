// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder_observer.h"
#include "transcribed_line.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kelma::audio {

/// What the user knows about the signal: a pinned value is used instead of an estimate.
struct DecoderOptions {
    std::optional<double> toneHz;
    std::optional<double> wpm;
    /// Told what the decoder hears and estimates; none when nothing watches.
    DecoderObserver* observer = nullptr;
    /// Listening: each line is read out at the pause after it, a few seconds after it ends,
    /// and the speed is judged on the first line. A file is read in whole windows instead,
    /// where every line has the most signal around it.
    bool live = false;
};

/// Turns mono samples, fed in blocks of any size as they come (from a file or a sound card),
/// into transcribed lines, in the order they were sent. Memory stays the same however long
/// the recording: the audio is held for about two beacon lines and a half.
class RecordingDecoder {
  public:
    using LineHandler = std::function<void(const TranscribedLine&)>;
    using ProvisionalHandler = std::function<void(const std::string& text)>;

    RecordingDecoder(int sampleRate, DecoderOptions options, LineHandler onLine);
    ~RecordingDecoder();
    RecordingDecoder(const RecordingDecoder&) = delete;
    RecordingDecoder& operator=(const RecordingDecoder&) = delete;

    /// Listening only: `handler` is told the line being heard as a quick reading of its
    /// keying so far, when that changes (a few times a second at most), and an empty text once
    /// the line is read out. It takes no part in the line's reading.
    void SetProvisionalHandler(ProvisionalHandler handler);

    void Put(std::span<const float> samples);
    /// Decodes what is still held; call once after the last samples.
    void Finish();

  private:
    struct Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
};

}  // namespace kelma::audio
