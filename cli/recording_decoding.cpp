// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_decoding.h"

#include "audio/recording_file.h"
#include "chunk_writer.h"
#include "decoder/beacon_line.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace kelma::cli {

namespace {

/// Keeps what the decoder tells of the pinned tone, for the run to report after the records.
class PinnedToneNote final : public audio::DecoderObserver {
  public:
    void OnWorkingSamples(std::span<const float> /*samples*/, int /*sampleRate*/) override {}
    void OnTone(double /*seconds*/, double /*toneHz*/, bool /*acquired*/) override {}
    void OnSpeed(double /*wpm*/) override {}
    void OnPinnedToneMiss(const std::optional<audio::PinnedToneMiss>& miss) override {
        text = miss ? PinnedToneMissText(*miss) : std::string();
    }

    std::string text;
};

std::optional<std::int64_t> UtcOfLine(std::optional<audio::UnixMilliseconds> start,
                                      double startSeconds) {
    constexpr double MsPerSecond = 1000;
    if (!start) {
        return std::nullopt;
    }
    return *start + std::llround(startSeconds * MsPerSecond);
}

}  // namespace

std::string PinnedToneMissText(const audio::PinnedToneMiss& miss) {
    std::string text = "no keying near " + std::to_string(std::lround(miss.pinnedHz)) + " Hz";
    if (miss.keyedHz) {
        text += "; the strongest keyed tone is at " + std::to_string(std::lround(*miss.keyedHz)) +
                " Hz";
    }
    return text;
}

bool IsRecording(const std::string& file, InputKind kind) {
    if (file == "-" || kind == InputKind::Text) {
        return false;
    }
    struct stat status {};
    return kind == InputKind::Audio ||
           (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            audio::ProbeFile(file) == audio::FileKind::Recording);
}

PieceResult DecodeRecording(const std::string& path, const RecordingChoices& choices,
                            std::optional<std::uint64_t> fileBytes, ChunkSink& sink) {
    const audio::DecoderOptions& options = choices.decoder;
    FrameExporter exporter(choices.format, path);
    ChunkWriter chunks(sink);
    PieceResult result;
    std::string record;
    const auto onLine = [&](const audio::TranscribedLine& line) {
        ++result.lines;
        record.clear();
        // Free text that happens to hold 21 characters besides the call sign and the name is
        // no frame: only a line heard as a beacon line is one.
        const std::u16string payload =
            NormaliseBeaconLine(std::u16string(line.text.begin(), line.text.end()));
        const bool isFrame = line.beacon && payload.size() == PayloadLength;
        const std::optional<std::int64_t> utc = UtcOfLine(choices.start, line.startSeconds);
        if (isFrame && utc && choices.onFrame) {
            choices.onFrame(line.text, *utc);
        }
        if (choices.transcript) {
            record = line.text + '\n';
        } else if (isFrame) {
            exporter.Append(record,
                            {result.lines, ++result.payloads, payload, DecodeBeaconLine(payload),
                             line.startSeconds, line.PayloadConfidence(), utc});
        } else {
            return;
        }
        if (char* out = chunks.Room(record.size())) {
            chunks.Wrote(std::copy(record.begin(), record.end(), out));
        }
    };
    PinnedToneNote note;
    audio::DecoderOptions watched = options;
    if (options.toneHz) {
        watched.observer = &note;
    }
    // A pass gives a line every half minute or so, far too few to fill a chunk.
    const audio::RecordingResult read =
        audio::DecodeRecordingFile(path, watched, onLine, [&](double share) {
            const double bytes = static_cast<double>(fileBytes.value_or(0));
            return !chunks.Stopped() &&
                   chunks.HandOnIfFull(static_cast<std::uint64_t>(std::max(share, 0.0) * bytes)) &&
                   (!sink.Awaited() || chunks.HandOn());
        });
    result.notice = note.text;
    if (!read.error.empty()) {
        result.outcome = PieceOutcome::ReadFailed;
        result.reason = read.error;
    }
    if (!chunks.Finish() || read.stopped) {
        result.outcome = PieceOutcome::Stopped;
    }
    return result;
}

}  // namespace kelma::cli
