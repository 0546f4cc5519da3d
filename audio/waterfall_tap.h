// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder_observer.h"
#include "snr_meter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelma::audio {

class HannSpectrum;

/// One line of a waterfall: the level of each frequency bin over a short stretch of time.
struct SpectrumRow {
    double seconds = 0;          ///< the middle of the stretch, from the start of the input
    std::vector<float> levelDb;  ///< bin k is centred on k × `binHz` Hz
    double binHz = 0;
    float peakLevel = 0;  ///< the largest sample magnitude of the stretch, 0 to 1
    /// The signal-to-noise ratio over the last `WaterfallTap::SnrSeconds`, when a keyed tone
    /// stands out there.
    std::optional<double> snrDb;
};

/// A point of the tone the decoder followed.
struct TonePoint {
    double seconds = 0;
    double toneHz = 0;
    bool acquired = false;
};

/// Watches a decoder for a waterfall display: cuts what it hears into spectrum rows and
/// passes on the tone and speed it estimates, each to its own handler (any may be empty).
/// The tone is reported at the spectrum's pace at most, so a display is not flooded.
class WaterfallTap : public DecoderObserver {
  public:
    static constexpr int FftSize = 1024;
    /// Bins above this are left out: the beacon is heard as a tone between 300 and 2,500 Hz.
    static constexpr double TopHz = 2600;
    /// The rows tell the signal-to-noise ratio of this much audio before them: a few lines.
    static constexpr double SnrSeconds = 20;

    struct Handlers {
        std::function<void(const SpectrumRow&)> onRow;
        std::function<void(const TonePoint&)> onTone;
        std::function<void(double wpm)> onSpeed;
        std::function<void(const std::optional<PinnedToneMiss>&)> onPinnedToneMiss;
    };

    WaterfallTap(double rowsPerSecond, Handlers handlers);
    ~WaterfallTap() override;
    WaterfallTap(const WaterfallTap&) = delete;
    WaterfallTap& operator=(const WaterfallTap&) = delete;

    /// The width of one bin at the decoder's working rate, known from its first samples.
    double BinHz() const { return m_binHz; }
    /// The signal-to-noise ratio of the keyed tone over all the audio heard.
    std::optional<double> SnrDb() const { return m_snr.SnrDb(); }

    void OnWorkingSamples(std::span<const float> samples, int sampleRate) override;
    void OnTone(double seconds, double toneHz, bool acquired) override;
    void OnSpeed(double wpm) override;
    void OnPinnedToneMiss(const std::optional<PinnedToneMiss>& miss) override {
        if (m_handlers.onPinnedToneMiss) {
            m_handlers.onPinnedToneMiss(miss);
        }
    }

  private:
    void Start(int sampleRate);
    void EmitRow();

    double m_rowsPerSecond;
    Handlers m_handlers;
    std::unique_ptr<HannSpectrum> m_fft;  ///< KISS FFT stays out of the header
    int m_sampleRate = 0;
    int m_hop = 0;
    double m_binHz = 0;
    std::vector<float> m_window;
    std::vector<float> m_frame;  ///< `m_window` from its oldest sample on
    std::size_t m_fill = 0;
    std::size_t m_sinceRow = 0;
    std::int64_t m_received = 0;
    float m_peak = 0;
    double m_lastToneSeconds = -1;
    SnrMeter m_snr;
    std::optional<double> m_recentSnrDb;
    double m_snrMeasuredAt = 0;
};

}  // namespace kelma::audio
