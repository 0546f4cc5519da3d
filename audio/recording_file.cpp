// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_file.h"

#include "mpeg_reader.h"
#include "recording_reader.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kelma::audio {

namespace {

constexpr std::size_t BlockFrames = 16384;

std::string Head(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::array<char, 12> head{};
    const std::size_t count = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    return std::string(head.data(), count);
}

bool BeginsWithTextMark(const std::string& path) {
    const std::string head = Head(path);
    return head.starts_with("\xEF\xBB\xBF") || head.starts_with("\xFF\xFE") ||
           head.starts_with("\xFE\xFF") || head.starts_with(std::string("\0\0\xFE\xFF", 4));
}

/// The first bytes of the containers libsndfile reads for us.
bool BeginsLikeAudio(const std::string& path) {
    const std::string text = Head(path);
    const bool mpegSync = text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
                          (static_cast<unsigned char>(text[1]) & 0xE0) == 0xE0;
    return text.starts_with("RIFF") || text.starts_with("RF64") || text.starts_with("fLaC") ||
           text.starts_with("OggS") || text.starts_with("ID3") || text.starts_with("FORM") ||
           text.starts_with(".snd") || mpegSync;
}

}  // namespace

FileKind ProbeFile(const std::string& path) {
    // A log in UTF-16 begins with FF FE, which is also how an MPEG frame may begin; the
    // mark of a Unicode text decides first.
    if (BeginsWithTextMark(path)) {
        return FileKind::Text;
    }
    // Not opened to find out: libsndfile lets the MP3 decoder print on standard error.
    if (HoldsMpegAudio(path)) {
        return FileKind::Recording;
    }
    if (std::string unreadable; OpenRecordingReader(path, unreadable)) {
        return FileKind::Recording;
    }
    return BeginsLikeAudio(path) ? FileKind::Recording : FileKind::Text;
}

RecordingResult DecodeRecordingFile(const std::string& path, const DecoderOptions& options,
                                    const RecordingDecoder::LineHandler& onLine,
                                    const std::function<bool(double)>& onProgress) {
    RecordingResult result;
    const std::unique_ptr<RecordingReader> reader = OpenRecordingReader(path, result.error);
    if (!reader) {
        return result;
    }
    const int sampleRate = reader->SampleRate();
    if (reader->Channels() < 1 || sampleRate < 1000 || sampleRate > 768000) {
        result.error = "unsupported channel count or sample rate";
        return result;
    }
    RecordingDecoder decoder(sampleRate, options, onLine);
    const auto channels = static_cast<std::size_t>(reader->Channels());
    std::vector<float> interleaved(BlockFrames * channels);
    std::vector<float> mono(BlockFrames);
    const std::int64_t length = reader->Frames();
    std::int64_t done = 0;
    while (const std::int64_t frames = reader->Read(interleaved)) {
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (std::size_t channel = 0; channel < channels; ++channel) {
                sum += interleaved[static_cast<std::size_t>(frame) * channels + channel];
            }
            mono[static_cast<std::size_t>(frame)] = sum / static_cast<float>(channels);
        }
        decoder.Put(std::span<const float>(mono.data(), static_cast<std::size_t>(frames)));
        done += frames;
        // A guessed length may fall short of what the file holds.
        const double share =
            length > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(length))
                       : -1.0;
        if (onProgress && !onProgress(share)) {
            result.stopped = true;
            return result;
        }
    }
    // What was heard up to a damaged or missing part is read out all the same, before the
    // reason.
    decoder.Finish();
    result.error = reader->Error();
    if (result.error.empty() && reader->LengthIsExact() && done < length) {
        // A file cut short reads to its last whole block without an error: its length tells.
        result.error = "truncated data (ends before its last sample)";
    }
    result.seconds = static_cast<double>(done) / sampleRate;
    return result;
}

}  // namespace kelma::audio
