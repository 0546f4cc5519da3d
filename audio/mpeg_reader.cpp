// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "mpeg_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mpg123.h>

namespace kelma::audio {

namespace {

constexpr std::size_t Id3HeaderBytes = 10;
constexpr unsigned char Id3FooterFlag = 0x10;

/// Where the first frame of an MP3 begins: after an ID3v2 tag if there is one.
long FirstFrameOffset(std::FILE* file) {
    std::array<unsigned char, Id3HeaderBytes> tag{};
    if (std::fread(tag.data(), 1, tag.size(), file) != tag.size() || tag[0] != 'I' ||
        tag[1] != 'D' || tag[2] != '3') {
        return 0;
    }
    // The tag's size is four bytes of seven bits each, without its header and footer.
    long size = 0;
    for (std::size_t index = 6; index < Id3HeaderBytes; ++index) {
        size = size << 7 | (tag[index] & 0x7F);
    }
    const long footer = (tag[5] & Id3FooterFlag) != 0 ? static_cast<long>(Id3HeaderBytes) : 0;
    return static_cast<long>(Id3HeaderBytes) + size + footer;
}

/// The start of the first frame: its header and what follows, up to where a Xing, Info or
/// VBRI tag would say how long the stream is.
struct FirstFrame {
    bool mpeg = false;
    bool statesLength = false;
};

FirstFrame ReadFirstFrame(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::array<unsigned char, 48> head{};
    const long offset = FirstFrameOffset(file);
    const std::size_t count =
        std::fseek(file, offset, SEEK_SET) == 0 ? std::fread(head.data(), 1, head.size(), file) : 0;
    std::fclose(file);
    FirstFrame frame;
    // Eleven set bits, then a layer that is not the reserved 00.
    frame.mpeg = count >= 4 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0;
    const bool layerThree = (head[1] & 0x06) == 0x02;
    if (!frame.mpeg || !layerThree) {
        return frame;
    }
    // The tag follows the side information, whose size depends on the version and on mono.
    const bool mpeg1 = (head[1] & 0x18) == 0x18;
    const bool mono = (head[3] & 0xC0) == 0xC0;
    const bool crc = (head[1] & 0x01) == 0;
    const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const std::size_t xing = 4 + (crc ? 2 : 0) + sideInfo;
    const auto tagAt = [&](std::size_t at, const char* name) {
        return at + 8 <= count && std::equal(name, name + 4, head.begin() + static_cast<long>(at));
    };
    // A Xing or Info tag holds the frame count when the lowest bit of its flags is set.
    frame.statesLength =
        ((tagAt(xing, "Xing") || tagAt(xing, "Info")) && (head[xing + 7] & 1) != 0) ||
        tagAt(4 + 32, "VBRI");
    return frame;
}

/// Once for the process, before any handle: it fills tables every handle reads.
bool InitialiseOnce() {
    static const bool initialised = mpg123_init() == MPG123_OK;
    return initialised;
}

struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

class MpegReader final : public RecordingReader {
  public:
    /// `statesLength`: the file's tag gave the decoder its length; otherwise the decoder
    /// guessed it from the file's size and the first frame.
    MpegReader(Handle handle, long sampleRate, int channels, bool statesLength)
        : m_handle(std::move(handle)),
          m_sampleRate(static_cast<int>(sampleRate)),
          m_channels(channels),
          m_frames(std::max<off_t>(0, mpg123_length(m_handle.get()))),
          m_exact(statesLength && m_frames > 0) {}

    int SampleRate() const override { return m_sampleRate; }
    int Channels() const override { return m_channels; }
    std::int64_t Frames() const override { return m_frames; }
    bool LengthIsExact() const override { return m_exact; }
    std::string Error() const override { return m_error; }

    std::int64_t Read(std::span<float> interleaved) override {
        if (m_ended) {
            return 0;
        }
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(m_channels);
        const std::size_t wanted = interleaved.size() / static_cast<std::size_t>(m_channels);
        std::size_t bytes = 0;
        const int status =
            mpg123_read(m_handle.get(), reinterpret_cast<unsigned char*>(interleaved.data()),
                        wanted * frameBytes, &bytes);
        if (status == MPG123_DONE) {
            m_ended = true;
        } else if (status == MPG123_NEW_FORMAT) {
            m_ended = true;
            m_error = "the sample rate or channel count changes within the stream";
            return 0;
        } else if (status != MPG123_OK) {
            m_ended = true;
            m_error = mpg123_plain_strerror(mpg123_errcode(m_handle.get()));
            return 0;
        }
        return static_cast<std::int64_t>(bytes / frameBytes);
    }

  private:
    Handle m_handle;
    int m_sampleRate;
    int m_channels;
    std::int64_t m_frames;
    bool m_exact;
    bool m_ended = false;
    std::string m_error;
};

}  // namespace

bool HoldsMpegAudio(const std::string& path) {
    return ReadFirstFrame(path).mpeg;
}

std::unique_ptr<RecordingReader> OpenMpegReader(const std::string& path, std::string& error) {
    int status = MPG123_OK;
    Handle handle{InitialiseOnce() ? mpg123_new(nullptr, &status) : nullptr};
    if (!handle) {
        error = mpg123_plain_strerror(status);
        return nullptr;
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Samples as floats at the file's own rate: the decoder resamples better than mpg123.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t index = 0; index < rateCount; ++index) {
        mpg123_format(handle.get(), rates[index], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    long sampleRate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK ||
        mpg123_getformat(handle.get(), &sampleRate, &channels, &encoding) != MPG123_OK) {
        error = mpg123_plain_strerror(mpg123_errcode(handle.get()));
        return nullptr;
    }
    return std::make_unique<MpegReader>(std::move(handle), sampleRate, channels,
                                        ReadFirstFrame(path).statesLength);
}

}  // namespace kelma::audio
