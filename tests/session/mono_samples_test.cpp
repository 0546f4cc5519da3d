// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/mono_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kelma {
namespace {

QAudioFormat Format(QAudioFormat::SampleFormat sampleFormat, int channels) {
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

template <typename Sample>
QByteArray Bytes(const std::vector<Sample>& samples) {
    QByteArray bytes(static_cast<qsizetype>(samples.size() * sizeof(Sample)), '\0');
    std::memcpy(bytes.data(), samples.data(), static_cast<std::size_t>(bytes.size()));
    return bytes;
}

TEST(MonoSamples, AveragesTheChannelsOfEachFrame) {
    const struct {
        QAudioFormat format;
        QByteArray bytes;
        std::vector<float> mono;
    } cases[] = {
        {Format(QAudioFormat::Int16, 2),
         Bytes<std::int16_t>({16384, 16384, -32768, 0, 0, 8192}),
         {0.5F, -0.5F, 0.125F}},
        {Format(QAudioFormat::UInt8, 1), Bytes<std::uint8_t>({128, 192, 0}), {0, 0.5F, -1}},
        {Format(QAudioFormat::Float, 3), Bytes<float>({0.25F, 0.5F, 0.75F}), {0.5F}},
        {Format(QAudioFormat::Int32, 1), Bytes<std::int32_t>({1 << 30}), {0.5F}},
    };
    for (const auto& c : cases) {
        MonoSamples samples(c.format);
        EXPECT_EQ(samples.Take(c.bytes), c.mono) << int(c.format.sampleFormat());
    }
}

TEST(MonoSamples, AFrameCutShortByABlockIsFinishedByTheNext) {
    const QAudioFormat format = Format(QAudioFormat::Int16, 2);
    std::vector<std::int16_t> interleaved;
    for (int frame = 0; frame < 40; ++frame) {
        interleaved.push_back(static_cast<std::int16_t>(frame * 700));
        interleaved.push_back(static_cast<std::int16_t>(-frame * 300));
    }
    const QByteArray bytes = Bytes(interleaved);
    const std::vector<float> whole = MonoSamples(format).Take(bytes);
    ASSERT_EQ(whole.size(), 40U);
    for (const qsizetype blockSize : {1, 3, 5, 7, 13}) {
        MonoSamples samples(format);
        std::vector<float> found;
        for (qsizetype start = 0; start < bytes.size(); start += blockSize) {
            const std::vector<float> block =
                samples.Take(bytes.sliced(start, std::min(blockSize, bytes.size() - start)));
            found.insert(found.end(), block.begin(), block.end());
        }
        EXPECT_EQ(found, whole) << "blocks of " << blockSize;
    }
}

}  // namespace
}  // namespace kelma
