// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "waterfall_tap.h"

#include "spectrum.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

/// Below any level a sound card or a recording gives; keeps the logarithm finite.
constexpr double FloorPower = 1e-14;

}  // namespace

WaterfallTap::WaterfallTap(double rowsPerSecond, Handlers handlers)
    : m_rowsPerSecond(rowsPerSecond), m_handlers(std::move(handlers)) {}

WaterfallTap::~WaterfallTap() = default;

void WaterfallTap::Start(int sampleRate) {
    m_sampleRate = sampleRate;
    m_hop = std::max(1, static_cast<int>(std::lround(sampleRate / m_rowsPerSecond)));
    m_binHz = static_cast<double>(sampleRate) / FftSize;
    m_fft = std::make_unique<HannSpectrum>(FftSize);
    m_window.assign(FftSize, 0.0F);
    m_frame.resize(FftSize);
}

void WaterfallTap::OnWorkingSamples(std::span<const float> samples, int sampleRate) {
    if (m_sampleRate != sampleRate) {
        Start(sampleRate);
    }
    m_snr.PutSamples(samples, sampleRate);
    for (const float sample : samples) {
        // The window slides: the newest FftSize samples, oldest first.
        m_window[m_fill % FftSize] = sample;
        ++m_fill;
        ++m_received;
        m_peak = std::max(m_peak, std::abs(sample));
        if (++m_sinceRow >= static_cast<std::size_t>(m_hop)) {
            m_sinceRow = 0;
            EmitRow();
        }
    }
}

void WaterfallTap::EmitRow() {
    const auto oldest = static_cast<std::ptrdiff_t>(m_fill % FftSize);
    std::rotate_copy(m_window.begin(), m_window.begin() + oldest, m_window.end(), m_frame.begin());
    const std::span<const kiss_fft_cpx> spectrum = m_fft->Transform(m_frame);
    SpectrumRow row;
    row.seconds = (static_cast<double>(m_received) - FftSize / 2.0) / m_sampleRate;
    row.peakLevel = std::min(1.0F, m_peak);
    row.binHz = m_binHz;
    m_peak = 0;
    // Measured once a second: the ratio moves slowly, and a long recording has many rows.
    if (m_snr.MeasuredSeconds() >= m_snrMeasuredAt + 1) {
        m_snrMeasuredAt = m_snr.MeasuredSeconds();
        m_recentSnrDb = m_snr.SnrDb(SnrSeconds);
    }
    row.snrDb = m_recentSnrDb;
    const auto bins = static_cast<std::size_t>(std::min<double>(FftSize / 2, TopHz / m_binHz));
    row.levelDb.resize(bins);
    // Scaled so that a full-scale sine in the middle of a bin shows near 0 dB.
    const double scale = 16.0 / (static_cast<double>(FftSize) * FftSize);
    for (std::size_t bin = 0; bin < bins; ++bin) {
        const double power = BinPower(spectrum[bin]) * scale;
        row.levelDb[bin] = static_cast<float>(10 * std::log10(power + FloorPower));
    }
    if (m_handlers.onRow) {
        m_handlers.onRow(row);
    }
}

void WaterfallTap::OnTone(double seconds, double toneHz, bool acquired) {
    m_snr.PutTone(seconds, toneHz, acquired);
    // The decoder reports every few milliseconds; one point a row is all a display shows.
    if (m_rowsPerSecond > 0 && m_lastToneSeconds >= 0 &&
        seconds - m_lastToneSeconds < 1 / m_rowsPerSecond) {
        return;
    }
    m_lastToneSeconds = seconds;
    if (m_handlers.onTone) {
        m_handlers.onTone({seconds, toneHz, acquired});
    }
}

void WaterfallTap::OnSpeed(double wpm) {
    if (m_handlers.onSpeed) {
        m_handlers.onSpeed(wpm);
    }
}

}  // namespace kelma::audio
