// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "recording_decoder.h"

#include "baseband.h"
#include "dc_blocker.h"
#include "key_evidence.h"
#include "keying_survey.h"
#include "line_pause.h"
#include "line_search.h"
#include "provisional_reading.h"
#include "resampler.h"
#include "residual_tone.h"
#include "speed_estimate.h"
#include "steady_noise.h"
#include "tone_tracker.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <map>

namespace kelma::audio {

namespace {

constexpr int WorkingRate = 8000;
/// The tone estimate runs this far ahead of the mixing, so a tone found a moment into a line
/// is already known at the line's first character.
constexpr double LookAheadSeconds = 1.5;
/// Successive search windows overlap by this many dot lengths, more than the longest beacon
/// line, hand-sent, so that every line lies whole in the window where it begins...
constexpr double OverlapUnits = 900;
/// ...and a window moves on by this many: searched twice, the overlap costs a third more.
constexpr double AdvanceUnits = 1800;
/// The search steps a dot length is cut into.
constexpr int StepsPerUnit = 4;
/// Enough signal to measure the speed on before the first window.
constexpr double SpeedSampleSeconds = 60;
constexpr double SlowestWpm = 8;
constexpr double FastestWpm = 40;
constexpr double DefaultWpm = 20;
/// The window for judging the speed: the dot of the fastest speed.
constexpr double SpeedWindowSeconds = 0.03;
/// Below 24 wpm, a window of its dot: 3 dB more to hear the marks in.
constexpr double SlowSpeedWindowSeconds = 0.06;
constexpr double SlowSpeedTrust = 0.85;
constexpr double FarLongerUnit = 2.5;
/// Listening reads out what it holds after key-up this long: two word gaps, longer than any
/// gap within a line, even hand-sent; but never longer than this many seconds, well over a
/// slow hand's word gap and still short of the gap between the beacon's lines.
constexpr double PauseUnits = 14;
constexpr double LongestPauseSeconds = 2;
/// How often listening looks for that pause.
constexpr double PauseCheckSeconds = 0.25;

/// A window is searched only when this share of it is clearly keyed down: even a line at
/// -16 dB keys that much, noise alone gets there far less than once in ten hours.
constexpr double LeastKeyedShare = 0.03;
constexpr float ClearlyKeyed = 6;

double KeyedShare(std::span<const float> strength) {
    const auto keyed = std::count_if(strength.begin(), strength.end(),
                                     [](float value) { return value > ClearlyKeyed; });
    return strength.empty() ? 0.0
                            : static_cast<double>(keyed) / static_cast<double>(strength.size());
}

double UnitSamplesOfWpm(double wpm) {
    return 1.2 / wpm * BasebandMixer::OutputRate;
}

/// A float recording may hold anything. A sample that is no number would stay in every
/// average after it and silence the rest of the recording; it is taken as silence, and one
/// beyond full scale as full scale, as a sound card would have clipped it.
float PlayableSample(float sample) {
    return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

struct RecordingDecoder::Pipeline {
    struct ToneEstimate {
        std::int64_t sample;
        double toneHz;
        double noisePower;
        bool guessed;  ///< while no tone was heard
    };

    Pipeline(int sampleRate, DecoderOptions decoderOptions, LineHandler handler)
        : options(decoderOptions),
          onLine(std::move(handler)),
          dcBlocker(WorkingRate),
          tracker(WorkingRate, decoderOptions.toneHz),
          mixer(WorkingRate),
          delay(static_cast<std::size_t>(LookAheadSeconds * WorkingRate)) {
        if (sampleRate != WorkingRate) {
            resampler = std::make_unique<Resampler>(sampleRate, WorkingRate);
        }
        if (options.wpm) {
            unitSamples = UnitSamplesOfWpm(std::clamp(*options.wpm, 1.0, 100.0));
        }
        if (options.toneHz && options.observer != nullptr) {
            toneWatch.emplace(WorkingRate, ToneTracker::FftSize, ToneTracker::Hop, *options.toneHz,
                              options.live, *options.observer);
            onLine = [this, handler = std::move(onLine)](const TranscribedLine& line) {
                if (line.beacon) {
                    toneWatch->NoteBeaconLine();
                }
                handler(line);
            };
        }
    }

    void PutWorking(std::span<const float> samples);
    void PutToneEstimate(std::int64_t frameEnd, double toneHz, double driftHzPerSecond,
                         double noisePower, bool acquired);
    void Mix(float sample);
    void DecodeWindows(bool last);
    bool ReadUpToPause();
    /// The strength of `signal` over windows of `window` samples against the steady noise.
    std::vector<float> Strength(std::span<const std::complex<float>> signal,
                                std::span<const float> steadyNoise, int window);
    void MeasureSpeed();
    std::optional<double> MeasureUnit(std::span<const float> steadyNoise, double windowSeconds);
    void DropDecoded(std::size_t advance, bool last);
    void DecodeWindow(std::size_t length, bool last, bool toPause = false);
    const LineGrammar& GrammarFor(double stepsPerUnit);
    double NoiseGain(int count);
    /// The steady noise power beside each of the first `length` samples held.
    std::vector<float> HeldNoise(std::size_t length) const;

    DecoderOptions options;
    LineHandler onLine;
    std::unique_ptr<Resampler> resampler;
    std::vector<float> playable;
    DcBlocker dcBlocker;
    std::vector<float> blocked;
    ToneTracker tracker;
    std::optional<PinnedToneWatch> toneWatch;
    BasebandMixer mixer;
    std::vector<float> delay;
    std::int64_t received = 0;
    std::deque<ToneEstimate> estimates;
    std::int64_t mixed = 0;

    std::vector<std::complex<float>> baseband;
    std::vector<float> noise;  ///< white-noise power per working sample, beside each baseband one
    std::int64_t bufferStart = 0;
    std::int64_t committedEnd = 0;
    std::int64_t pauseCheckedAt = 0;
    std::int64_t pauseTried = -1;  ///< where the last pause read up to began
    std::optional<double> unitSamples;
    std::optional<double> heardUnit;

    std::map<double, LineGrammar> grammars;
    LineSearch search;
    std::map<int, double> noiseGains;
    std::optional<ProvisionalLine> provisional;
};

void RecordingDecoder::Pipeline::PutWorking(std::span<const float> samples) {
    // The window's level shows what came in, offset and all.
    if (options.observer != nullptr) {
        options.observer->OnWorkingSamples(samples, WorkingRate);
    }
    blocked.assign(samples.begin(), samples.end());
    dcBlocker.Filter(blocked);
    for (const float sample : blocked) {
        const std::int64_t index = received++;
        tracker.Put(std::span<const float>(&sample, 1),
                    [&](double toneHz, double driftHzPerSecond, double noisePower, bool acquired) {
                        PutToneEstimate(index, toneHz, driftHzPerSecond, noisePower, acquired);
                        if (toneWatch) {
                            toneWatch->Put(tracker.Spectrum(), toneHz);
                        }
                    });
        const std::size_t slot = static_cast<std::size_t>(index) % delay.size();
        if (index >= static_cast<std::int64_t>(delay.size())) {
            Mix(delay[slot]);
        }
        delay[slot] = sample;
    }
}

void RecordingDecoder::Pipeline::PutToneEstimate(std::int64_t frameEnd, double toneHz,
                                                 double driftHzPerSecond, double noisePower,
                                                 bool acquired) {
    const std::int64_t represents =
        frameEnd - ToneTracker::FftSize / 2 -
        static_cast<std::int64_t>(ToneTracker::LagSeconds * WorkingRate);
    const bool heard = tracker.Hearing();
    if (heard) {
        // A line's first characters were heard before its tone was found, or found again
        // after a gap over which its drift may have turned: in the look-ahead they are mixed
        // with the tone as it was, drifting back from here.
        for (ToneEstimate& estimate : estimates) {
            if (estimate.guessed) {
                estimate.toneHz = toneHz - driftHzPerSecond *
                                               static_cast<double>(represents - estimate.sample) /
                                               WorkingRate;
            }
        }
    }
    estimates.push_back({represents, toneHz, noisePower, !heard});
    if (options.observer != nullptr) {
        options.observer->OnTone(static_cast<double>(represents) / WorkingRate, toneHz, acquired);
    }
}

void RecordingDecoder::Pipeline::Mix(float sample) {
    while (estimates.size() > 1 && estimates[1].sample <= mixed) {
        estimates.pop_front();
    }
    const double toneHz = estimates.empty() ? 1000.0 : estimates.front().toneHz;
    const double noisePower = estimates.empty() ? 0.0 : estimates.front().noisePower;
    ++mixed;
    std::complex<float> output;
    if (mixer.Put(sample, toneHz, output)) {
        baseband.push_back(output);
        noise.push_back(static_cast<float>(noisePower));
        DecodeWindows(false);
    }
}

double RecordingDecoder::Pipeline::NoiseGain(int count) {
    auto found = noiseGains.find(count);
    if (found == noiseGains.end()) {
        found = noiseGains.emplace(count, mixer.NoiseGainOfSum(count)).first;
    }
    return found->second;
}

const LineGrammar& RecordingDecoder::Pipeline::GrammarFor(double stepsPerUnit) {
    auto found = grammars.find(stepsPerUnit);
    if (found == grammars.end()) {
        // Few speeds occur in one recording; each keeps its grammar.
        found =
            grammars.emplace(stepsPerUnit, BuildLineGrammar(stepsPerUnit, GrammarCosts{})).first;
    }
    return found->second;
}

std::optional<double> RecordingDecoder::Pipeline::MeasureUnit(std::span<const float> steadyNoise,
                                                              double windowSeconds) {
    const int window = static_cast<int>(windowSeconds * BasebandMixer::OutputRate);
    const auto strength = Strength(baseband, steadyNoise, window);
    const auto level = KeyDownLevel(strength, BasebandMixer::OutputRate);
    return EstimateUnitSamples(strength, level, LevelBlock(BasebandMixer::OutputRate));
}

void RecordingDecoder::Pipeline::MeasureSpeed() {
    // A window as long as a dot hears the marks best, but one longer than the dot fills the
    // gaps between them and lengthens every mark. The short window's marks come out too short
    // in weak signals, never by half: the long one is believed unless it finds a dot that
    // long or one far longer than the short one does.
    const std::vector<float> steadyNoise = HeldNoise(baseband.size());
    const std::optional<double> fast = MeasureUnit(steadyNoise, SpeedWindowSeconds);
    std::optional<double> measured = MeasureUnit(steadyNoise, SlowSpeedWindowSeconds);
    if (!measured ||
        *measured < SlowSpeedTrust * SlowSpeedWindowSeconds * BasebandMixer::OutputRate ||
        (fast && *measured > FarLongerUnit * *fast)) {
        measured = fast;
    }
    // Where too little keying shows, the speed heard last still holds.
    const double unit = measured.value_or(heardUnit.value_or(UnitSamplesOfWpm(DefaultWpm)));
    unitSamples =
        std::clamp(unit, UnitSamplesOfWpm(FastestWpm * 1.1), UnitSamplesOfWpm(SlowestWpm * 0.9));
    heardUnit = unitSamples;
}

std::vector<float> RecordingDecoder::Pipeline::HeldNoise(std::size_t length) const {
    return SteadyNoise(std::span<const float>(noise.data(), length), BasebandMixer::OutputRate);
}

std::vector<float> RecordingDecoder::Pipeline::Strength(std::span<const std::complex<float>> signal,
                                                        std::span<const float> steadyNoise,
                                                        int window) {
    // The noise power of a sum of `window` samples, from the steady noise per sample.
    const double gain = NoiseGain(window);
    std::vector<float> noiseOfSum(steadyNoise.size());
    std::transform(steadyNoise.begin(), steadyNoise.end(), noiseOfSum.begin(),
                   [gain](float value) { return static_cast<float>(value * gain); });
    return WindowStrength(signal, noiseOfSum, window);
}

bool RecordingDecoder::Pipeline::ReadUpToPause() {
    const std::size_t held = baseband.size();
    const std::int64_t heldEnd = bufferStart + static_cast<std::int64_t>(held);
    if (heldEnd <
        pauseCheckedAt + static_cast<std::int64_t>(PauseCheckSeconds * BasebandMixer::OutputRate)) {
        return false;
    }
    pauseCheckedAt = heldEnd;
    const std::vector<float> steadyNoise = HeldNoise(held);
    std::optional<double> unit = unitSamples;
    if (!unit) {
        // Before the first line is read: its own keying tells the speed.
        unit = MeasureUnit(steadyNoise, SpeedWindowSeconds);
        if (!unit) {
            return false;
        }
    }
    const auto strength =
        Strength(baseband, steadyNoise, std::max(1, static_cast<int>(std::lround(*unit))));
    const auto level = KeyDownLevel(strength, BasebandMixer::OutputRate);
    if (provisional) {
        provisional->Read(strength, level, LevelBlock(BasebandMixer::OutputRate), *unit);
    }
    const std::optional<std::size_t> pause =
        PauseAfterKeying(strength, level, LevelBlock(BasebandMixer::OutputRate),
                         static_cast<std::size_t>(std::min(
                             PauseUnits * *unit, LongestPauseSeconds * BasebandMixer::OutputRate)));
    // The same pause again, nothing keyed since: what was held back still waits.
    if (!pause || bufferStart + static_cast<std::int64_t>(*pause) <=
                      pauseTried + static_cast<std::int64_t>(*unit)) {
        return false;
    }
    pauseTried = bufferStart + static_cast<std::int64_t>(*pause);
    if (!options.wpm) {
        MeasureSpeed();  // on the line just heard
    }
    const std::int64_t readTo = committedEnd;
    DecodeWindow(held, true, true);
    if (provisional && committedEnd != readTo) {
        provisional->Clear();
    }
    return true;
}

void RecordingDecoder::Pipeline::DecodeWindows(bool last) {
    if (!last && options.live && ReadUpToPause()) {
        return;
    }
    const std::size_t held = baseband.size();
    if (!unitSamples) {
        const std::size_t sample =
            static_cast<std::size_t>(SpeedSampleSeconds * BasebandMixer::OutputRate);
        if (held < sample && !last) {
            return;
        }
        MeasureSpeed();
    }
    const std::size_t window =
        static_cast<std::size_t>((OverlapUnits + AdvanceUnits) * *unitSamples);
    if (!last) {
        if (held >= window) {
            DecodeWindow(window, false);
        }
        return;
    }
    while (baseband.size() > window) {
        DecodeWindow(window, false);
    }
    DecodeWindow(baseband.size(), true);
}

void RecordingDecoder::Pipeline::DecodeWindow(std::size_t length, bool last, bool toPause) {
    const double unit = *unitSamples;
    if (options.observer != nullptr) {
        options.observer->OnSpeed(UnitSamplesOfWpm(1) / unit);
    }
    const int window = std::max(1, static_cast<int>(std::lround(unit)));
    const int step = std::max(1, static_cast<int>(std::lround(unit / StepsPerUnit)));
    const auto corrected = CorrectResidualTone(
        std::span<const std::complex<float>>(baseband.data(), length), BasebandMixer::OutputRate);
    const auto strength = Strength(corrected, HeldNoise(length), window);
    const FollowedLevel followed =
        FollowKeyDownLevel(strength, KeyDownLevel(strength, BasebandMixer::OutputRate), window,
                           BasebandMixer::OutputRate);
    const auto evidence =
        StepEvidence(strength, followed.level, window, step, followed.hiddenChance);
    std::size_t advance =
        last ? length : std::min(length, static_cast<std::size_t>(AdvanceUnits * unit));
    if (KeyedShare(strength) < LeastKeyedShare) {
        // Noise alone: nothing to search, and nothing that could be taken for a line.
        DropDecoded(advance, last);
        return;
    }
    const double stepsPerUnit = std::round(unit / step * 16) / 16;
    const LineGrammar& grammar = GrammarFor(stepsPerUnit);

    const auto toSeconds = [&](std::int64_t basebandIndex) {
        const std::int64_t working =
            (basebandIndex + 1) * mixer.Decimation() - 1 - mixer.DelaySamples();
        return std::max(0.0, static_cast<double>(working) / WorkingRate);
    };
    const std::vector<SteppedLine> lines = search.Run(grammar, evidence);
    for (const SteppedLine& line : lines) {
        const std::int64_t start = bufferStart + static_cast<std::int64_t>(line.startStep) * step;
        const std::int64_t end = bufferStart + static_cast<std::int64_t>(line.endStep) * step;
        // A line that began before this window's own part was read by the window before.
        if (start < committedEnd || start >= bufferStart + static_cast<std::int64_t>(advance)) {
            continue;
        }
        // Before a pause, the last line may be the first part of one that a fade cut:
        // unless it is whole, it is read again with what follows.
        if (toPause && &line == &lines.back() && !line.beacon) {
            break;
        }
        committedEnd = end;
        TranscribedLine transcribed;
        transcribed.text = line.text;
        transcribed.confidence = line.confidence;
        transcribed.rivals = line.rivals;
        transcribed.startSeconds = toSeconds(start);
        transcribed.endSeconds = toSeconds(end);
        transcribed.beacon = line.beacon;
        onLine(transcribed);
    }
    if (toPause) {
        advance = static_cast<std::size_t>(std::clamp<std::int64_t>(
            committedEnd - bufferStart, 0, static_cast<std::int64_t>(length)));
    }
    DropDecoded(advance, last);
}

void RecordingDecoder::Pipeline::DropDecoded(std::size_t advance, bool last) {
    baseband.erase(baseband.begin(), baseband.begin() + static_cast<std::ptrdiff_t>(advance));
    noise.erase(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(advance));
    bufferStart += static_cast<std::int64_t>(advance);
    if (!options.wpm && !last) {
        MeasureSpeed();  // on what the next window starts with
    }
}

RecordingDecoder::RecordingDecoder(int sampleRate, DecoderOptions options, LineHandler onLine)
    : m_pipeline(std::make_unique<Pipeline>(sampleRate, options, std::move(onLine))) {}

RecordingDecoder::~RecordingDecoder() = default;

void RecordingDecoder::SetProvisionalHandler(ProvisionalHandler handler) {
    m_pipeline->provisional.emplace(std::move(handler));
}

void RecordingDecoder::Put(std::span<const float> samples) {
    std::vector<float>& playable = m_pipeline->playable;
    playable.resize(samples.size());
    std::transform(samples.begin(), samples.end(), playable.begin(), PlayableSample);
    if (m_pipeline->resampler) {
        m_pipeline->PutWorking(m_pipeline->resampler->Put(playable, false));
    } else {
        m_pipeline->PutWorking(playable);
    }
}

void RecordingDecoder::Finish() {
    Pipeline& pipeline = *m_pipeline;
    if (pipeline.resampler) {
        pipeline.PutWorking(pipeline.resampler->Put({}, true));
    }
    // Out of the look-ahead, in order, then through the filter's delay.
    const std::size_t held =
        std::min<std::size_t>(pipeline.delay.size(), static_cast<std::size_t>(pipeline.received));
    for (std::int64_t index = pipeline.received - static_cast<std::int64_t>(held);
         index < pipeline.received; ++index) {
        pipeline.Mix(pipeline.delay[static_cast<std::size_t>(index) % pipeline.delay.size()]);
    }
    for (int index = 0; index < pipeline.mixer.DelaySamples() + pipeline.mixer.Decimation();
         ++index) {
        pipeline.Mix(0);
    }
    pipeline.DecodeWindows(true);
    if (pipeline.provisional) {
        pipeline.provisional->Clear();
    }
    if (pipeline.toneWatch) {
        pipeline.toneWatch->Finish();
    }
}

}  // namespace kelma::audio
