// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <string_view>
#include <vector>

namespace kelma::audio {

namespace {

constexpr sf_count_t BlockFrames = 16384;

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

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

/// libsndfile reads a WAV or AIFF file cut short up to where it ends and says so only in its
/// log, as the data chunk's length in the header followed by "(should be N)".
std::string TruncationNote(SNDFILE* file) {
    std::array<char, 8192> log{};
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    std::string_view text(log.data());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if ((line.starts_with("data") || line.starts_with("SSND")) &&
            line.find("should be") != std::string_view::npos) {
            return std::string(line);
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

FileKind ProbeFile(const std::string& path) {
    // A log in UTF-16 begins with FF FE, which is also how an MPEG frame may begin; the
    // mark of a Unicode text decides first.
    if (BeginsWithTextMark(path)) {
        return FileKind::Text;
    }
    SF_INFO info{};
    if (SoundFile file{sf_open(path.c_str(), SFM_READ, &info)}) {
        return FileKind::Recording;
    }
    return BeginsLikeAudio(path) ? FileKind::Recording : FileKind::Text;
}

RecordingResult DecodeRecordingFile(const std::string& path, const DecoderOptions& options,
                                    const RecordingDecoder::LineHandler& onLine,
                                    const std::function<bool(double)>& onProgress) {
    RecordingResult result;
    SF_INFO info{};
    SoundFile file{sf_open(path.c_str(), SFM_READ, &info)};
    if (!file) {
        result.error = sf_strerror(nullptr);
        return result;
    }
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
        result.error = "unsupported channel count or sample rate";
        return result;
    }
    if (const std::string cut = TruncationNote(file.get()); !cut.empty()) {
        result.error = "truncated data (" + cut + ")";
        return result;
    }
    RecordingDecoder decoder(info.samplerate, options, onLine);
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> interleaved(static_cast<std::size_t>(BlockFrames) * channels);
    std::vector<float> mono(static_cast<std::size_t>(BlockFrames));
    sf_count_t done = 0;
    while (true) {
        const sf_count_t frames = sf_readf_float(file.get(), interleaved.data(), BlockFrames);
        if (frames <= 0) {
            break;
        }
        for (sf_count_t frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (std::size_t channel = 0; channel < channels; ++channel) {
                sum += interleaved[static_cast<std::size_t>(frame) * channels + channel];
            }
            mono[static_cast<std::size_t>(frame)] = sum / static_cast<float>(channels);
        }
        decoder.Put(std::span<const float>(mono.data(), static_cast<std::size_t>(frames)));
        done += frames;
        const double share =
            info.frames > 0 ? static_cast<double>(done) / static_cast<double>(info.frames) : -1.0;
        if (onProgress && !onProgress(share)) {
            result.stopped = true;
            return result;
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        result.error = sf_strerror(file.get());
        return result;
    }
    // A file cut short reads to its last whole block without an error: its length tells.
    if (info.frames > 0 && done < info.frames &&
        (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG) {
        result.error = "truncated data (ends before its last sample)";
        return result;
    }
    decoder.Finish();
    result.seconds = static_cast<double>(done) / info.samplerate;
    return result;
}

}  // namespace kelma::audio
