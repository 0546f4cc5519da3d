// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_reader.h"

#include "mpeg_reader.h"

#include <array>
#include <sndfile.h>
#include <string_view>

namespace kelma::audio {

namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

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

/// Every other format, through libsndfile.
class SoundFileReader final : public RecordingReader {
  public:
    SoundFileReader(SoundFile file, const SF_INFO& info) : m_file(std::move(file)), m_info(info) {}

    int SampleRate() const override { return m_info.samplerate; }
    int Channels() const override { return m_info.channels; }
    std::int64_t Frames() const override { return m_info.frames; }
    /// An MP3 that only libsndfile took for one may have its length guessed from its size.
    bool LengthIsExact() const override {
        return m_info.frames > 0 && (m_info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    }

    std::int64_t Read(std::span<float> interleaved) override {
        const auto frames = static_cast<sf_count_t>(interleaved.size()) / m_info.channels;
        return std::max<sf_count_t>(0, sf_readf_float(m_file.get(), interleaved.data(), frames));
    }

    std::string Error() const override {
        return sf_error(m_file.get()) == SF_ERR_NO_ERROR ? std::string()
                                                         : sf_strerror(m_file.get());
    }

  private:
    SoundFile m_file;
    SF_INFO m_info;
};

}  // namespace

std::unique_ptr<RecordingReader> OpenRecordingReader(const std::string& path, std::string& error) {
    if (HoldsMpegAudio(path)) {
        return OpenMpegReader(path, error);
    }
    SF_INFO info{};
    SoundFile file{sf_open(path.c_str(), SFM_READ, &info)};
    if (!file) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    if (const std::string cut = TruncationNote(file.get()); !cut.empty()) {
        error = "truncated data (" + cut + ")";
        return nullptr;
    }
    return std::make_unique<SoundFileReader>(std::move(file), info);
}

}  // namespace kelma::audio
