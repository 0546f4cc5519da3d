// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "resampler.h"

#include <cmath>
#include <samplerate.h>
#include <stdexcept>

namespace kelma::audio {

// Converts one channel to another sample rate, block by block. The constructor picks the path
// once: a whole-number step down, such as 48000 to 8000, goes to the decimator with factor 6 and
// leaves m_state null. Other ratios, equal rates among them, get a libsamplerate state, which the
// destructor frees. Put then sends each block down the chosen path.
Resampler::Resampler(int inputRate, int outputRate)
    : m_ratio(static_cast<double>(outputRate) / inputRate) {
    if (inputRate > outputRate && inputRate % outputRate == 0) {
        m_decimator.emplace(inputRate / outputRate);
        return;
    }
    int error = 0;
    // The fastest sinc converter is far cleaner than the band the decoder keeps needs.
    m_state = src_new(SRC_SINC_FASTEST, 1, &error);
    if (m_state == nullptr) {
        throw std::runtime_error(src_strerror(error));
    }
}

Resampler::~Resampler() {
    if (m_state != nullptr) {
        src_delete(static_cast<SRC_STATE*>(m_state));
    }
}

std::span<const float> Resampler::Put(std::span<const float> input, bool last) {
    return m_decimator ? m_decimator->Put(input, last) : PutThroughLibrary(input, last);
}

std::span<const float> Resampler::PutThroughLibrary(std::span<const float> input, bool last) {
    m_output.clear();
    std::size_t consumed = 0;
    do {
        // Room for the expected output and 256 samples to spare: 1000 samples from 44100 to 8000
        // Hz give 182 + 256 = 438. The spare part leaves room to flush into when no input remains.
        const std::size_t room =
            static_cast<std::size_t>(std::ceil((input.size() - consumed) * m_ratio)) + 256;
        const std::size_t before = m_output.size();
        m_output.resize(before + room);
        SRC_DATA data{};
        data.data_in = input.data() + consumed;
        data.input_frames = static_cast<long>(input.size() - consumed);
        data.data_out = m_output.data() + before;
        data.output_frames = static_cast<long>(room);
        data.end_of_input = last ? 1 : 0;
        data.src_ratio = m_ratio;
        const int error = src_process(static_cast<SRC_STATE*>(m_state), &data);
        if (error != 0) {
            throw std::runtime_error(src_strerror(error));
        }
        consumed += static_cast<std::size_t>(data.input_frames_used);
        m_output.resize(before + static_cast<std::size_t>(data.output_frames_gen));
        // With `last` set the loop goes on after the input is used up, until a call yields nothing
        // more.
        if (data.output_frames_gen == 0 && consumed == input.size()) {
            break;
        }
    } while (consumed < input.size() || last);
    return m_output;
}

}  // namespace kelma::audio
