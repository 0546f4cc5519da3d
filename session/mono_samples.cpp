// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "mono_samples.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelma {

namespace {

// Averages the channels of each interleaved frame into one float, scaled by the sample format, and
// carries the bytes of an unfinished frame over to the next `Take`. Blocks must therefore come in
// the order they were captured, with one object for each stream.
template <typename Sample>
float SampleAt(const char* data, float scale, float offset) {
    Sample sample;
    // Copied rather than cast, as `data` need not be aligned for `Sample`.
    std::memcpy(&sample, data, sizeof sample);
    return (static_cast<float>(sample) - offset) * scale;
}

}  // namespace

std::vector<float> MonoSamples::Take(const QByteArray& bytes) {
    const int channels = std::max(1, m_format.channelCount());
    const int sampleBytes = m_format.bytesPerSample();
    const int frameBytes = sampleBytes * channels;
    // A format without a known sample size gives 0 here, which would divide by zero below.
    if (frameBytes == 0) {
        return {};
    }
    const QByteArray block = m_partial.isEmpty() ? bytes : m_partial + bytes;
    const qsizetype frames = block.size() / frameBytes;
    // With 4-byte frames, a block of 10 bytes gives 2 frames and leaves 2 bytes here.
    m_partial = block.sliced(frames * frameBytes);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    const char* data = block.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            const char* at = data + frame * frameBytes + channel * sampleBytes;
            switch (m_format.sampleFormat()) {
                case QAudioFormat::UInt8:
                    // Unsigned samples rest at 128, so 0 becomes -1 and 255 becomes 127/128.
                    sum += SampleAt<std::uint8_t>(at, 1.0F / 128, 128);
                    break;
                case QAudioFormat::Int16:
                    sum += SampleAt<std::int16_t>(at, 1.0F / 32768, 0);
                    break;
                case QAudioFormat::Int32:
                    sum += SampleAt<std::int32_t>(at, 1.0F / 2147483648.0F, 0);
                    break;
                case QAudioFormat::Float:
                    sum += SampleAt<float>(at, 1, 0);
                    break;
                default:
                    break;
            }
        }
        mono[static_cast<std::size_t>(frame)] = sum / static_cast<float>(channels);
    }
    return mono;
}

}  // namespace kelma
