// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "testsignals/cw_generator.h"

#include "audio/morse_code.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <sndfile.h>
#include <string_view>
#include <utility>

namespace kelma::bench {

namespace {

// Makes synthetic Morse recordings and writes them to sound files. Beacon lines come from seeded
// random bits; the PassSynthesizer constructor keys them into a time-ordered list of key-down
// spans and fixes levels and length. Render then walks that list sample by sample, shaping the
// tone by envelope and fade and adding carrier and noise. Phases, pitch, fade and key position are
// kept between calls, so time only moves forward and a pass can be rendered once. WriteBlocks
// pulls blocks from Render or from a span of samples and hands them to libsndfile.
constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr double NoiseBandwidthHz = 2500;
constexpr double LowestPitchHz = 350;
constexpr double HighestPitchHz = 2450;
// The drift turns at this distance from the start pitch or at the two limits above, whichever
// comes first: from 700 Hz it turns at 350 Hz and at 1700 Hz.
constexpr double DriftSpanHz = 1000;

struct FormatChoice {
    std::string_view name;
    int format;
};

constexpr std::array<FormatChoice, 9> Formats{{
    {"wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
    {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    {"wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
    {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
}};

// Jitter is a share of the length: 3 units with a jitter of 0.1 become 2.7 to 3.3. It must stay
// below 1 to keep lengths positive.
double Stretch(double units, double jitter, std::mt19937_64& random) {
    if (jitter <= 0) {
        return units;
    }
    std::uniform_real_distribution<double> share(-jitter, jitter);
    return units * (1 + share(random));
}

}  // namespace

std::vector<std::string> RandomBeaconLines(int count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::string> lines;
    for (int index = 0; index < count; ++index) {
        std::string line = "QX7KVN KELMA";
        const std::uint64_t bits = random();
        for (int group = 0; group < 13; ++group) {
            line += ' ';
            // Each group starts four bits after the one before, so neighbouring two-digit groups
            // share a digit: bits ending in 0x321 give 21, then 32. One 64-bit draw serves the
            // whole line.
            const std::uint64_t value = bits >> (group * 4);
            if (group < 8) {
                line += HexDigits[(value >> 4) & 0xF];
            }
            line += HexDigits[value & 0xF];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> BeaconLines(int count, std::uint64_t seed, double nameFirstShare) {
    std::vector<std::string> lines = RandomBeaconLines(count, seed);
    if (nameFirstShare <= 0) {
        return lines;
    }
    // A random stream of its own, so that the payloads stay those of the same seed.
    std::mt19937_64 random(seed ^ 0x27D4EB2F165667C5ULL);
    std::bernoulli_distribution nameFirst(std::min(nameFirstShare, 1.0));
    for (std::string& line : lines) {
        if (nameFirst(random)) {
            // Both word orders take 12 characters, so the payload after them does not move.
            line.replace(0, 12, "KELMA QX7KVN");
        }
    }
    return lines;
}

// The seeds are read from m_options because options has been moved from by then. Noise, fading and
// keying each draw from their own stream, so changing the noise or the fade leaves the keying of
// the same seed as it was.
PassSynthesizer::PassSynthesizer(PassOptions options)
    : m_options(std::move(options)),
      m_noiseRandom(m_options.seed ^ 0x9E3779B97F4A7C15ULL),
      m_fadeRandom(m_options.seed ^ 0xC2B2AE3D27D4EB4FULL) {
    m_lines = m_options.lines.empty()
                  ? BeaconLines(m_options.frameCount, m_options.seed, m_options.nameFirstShare)
                  : m_options.lines;
    std::mt19937_64 keying(m_options.seed ^ 0x165667B19E3779F9ULL);
    double time = m_options.leadSeconds;
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        if (index > 0) {
            time += m_options.lineGapSeconds;
        }
        if (m_options.preamble) {
            KeyLine("VVV", time, keying);
            KeyWordGap(time, keying);
        }
        m_lineStarts.push_back(time);
        KeyLine(m_lines[index], time, keying);
        m_lineEnds.push_back(time);
    }
    time = std::max(time + m_options.leadSeconds, m_options.shortestSeconds);
    m_totalSamples = static_cast<std::int64_t>(std::ceil(time * m_options.sampleRate));

    // The noise power in 2,500 Hz is the share of the white noise's power that falls there.
    const double noiseToTone = m_options.snrDb ? std::pow(10.0, -*m_options.snrDb / 10) : 0.0;
    // The 0.5 is the mean power of a sine of amplitude 1. At 0 dB and 8000 samples a second the
    // noise spreads over 4000 Hz, so sigma is sqrt(0.5 * 4000 / 2500), about 0.89 of the tone's
    // amplitude.
    const double sigmaPerAmplitude =
        std::sqrt(0.5 * noiseToTone * (m_options.sampleRate / 2.0) / NoiseBandwidthHz);
    const double carrier =
        m_options.carrierOffsetHz ? std::pow(10.0, m_options.carrierLevelDb / 20) : 0.0;
    // Loud noise must not clip in a file of integers.
    m_amplitude = 0.45 / (1 + carrier + 4 * sigmaPerAmplitude);
    // Tone, carrier and four sigma of noise now add up to 0.45; at 0 dB without a carrier the
    // amplitude is about 0.098 and sigma about 0.088.
    m_noiseSigma = sigmaPerAmplitude * m_amplitude;
    m_pitch = m_options.pitchHz;
    m_fadePeriod = m_options.fadePeriodMaxSeconds;
}

// Appends the key-down spans of one line and leaves time at its end. A unit is 1.2 / wpm seconds,
// so at 20 wpm a dot lasts 0.06 s and a dash 0.18 s. Gaps go before an element, not after it, so
// none trails the last letter.
void PassSynthesizer::KeyLine(const std::string& line, double& time, std::mt19937_64& random) {
    const double unit = 1.2 / m_options.wpm;
    const double jitter = m_options.jitter;
    bool firstInWord = true;
    for (const char letter : line) {
        if (letter == ' ') {
            KeyWordGap(time, random);
            firstInWord = true;
            continue;
        }
        // The word gap already stands before a word's first letter; adding the letter gap would
        // make it ten units.
        if (!firstInWord) {
            time += Stretch(3, jitter, random) * unit;
        }
        firstInWord = false;
        const std::string_view elements = audio::MorseElements(letter);
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (index > 0) {
                time += Stretch(1, jitter, random) * unit;
            }
            const double length = Stretch(elements[index] == '-' ? 3 : 1, jitter, random) * unit;
            m_keyDowns.push_back({time, time + length});
            time += length;
        }
    }
}

void PassSynthesizer::KeyWordGap(double& time, std::mt19937_64& random) {
    const double unit = 1.2 / m_options.wpm;
    const double jitter = m_options.jitter;
    // Machines keep the word gap at seven units; a hand stretches it to nine.
    const double wordGap = jitter > 0 ? std::uniform_real_distribution<double>(7, 9)(random) : 7;
    time += Stretch(wordGap, jitter, random) * unit;
}

double PassSynthesizer::Envelope(double time) {
    // The index only moves forward, so times must not decrease between calls. A key-down is left
    // only after its falling edge, which runs for riseTimeMs past its end. Just one span is looked
    // at, so that edge has to fit in the gap that follows: 5 ms against 60 ms at 20 wpm.
    while (m_nextKeyDown < m_keyDowns.size() &&
           m_keyDowns[m_nextKeyDown].end + m_options.riseTimeMs / 1000 < time) {
        ++m_nextKeyDown;
    }
    if (m_nextKeyDown == m_keyDowns.size()) {
        return 0;
    }
    const KeyDown& key = m_keyDowns[m_nextKeyDown];
    const double rise = std::max(m_options.riseTimeMs / 1000, 1e-6);
    // A half cosine from 0 to 1, at 0.5 halfway; a hard switch would spread clicks over the
    // spectrum.
    auto edge = [rise](double since) {
        const double share = std::clamp(since / rise, 0.0, 1.0);
        return 0.5 - 0.5 * std::cos(std::numbers::pi * share);
    };
    if (time < key.start) {
        return 0;
    }
    return time < key.end ? edge(time - key.start) : 1 - edge(time - key.end);
}

// Must be called once per sample: while the pitch drifts, each call moves m_pitch by one sample's
// share, whatever the time given.
double PassSynthesizer::Pitch(double time) {
    const double rate = m_options.driftHzPerSecond;
    if (rate == 0) {
        return m_options.pitchHz;
    }
    // The drift turns back at the edges of its span, as Doppler residue does over a pass.
    const double low = std::max(LowestPitchHz, m_options.pitchHz - DriftSpanHz);
    const double high = std::min(HighestPitchHz, m_options.pitchHz + DriftSpanHz);
    const double step = 1.0 / m_options.sampleRate;
    m_pitch += m_driftSign * rate * step;
    if (m_pitch > high || m_pitch < low) {
        m_driftSign = -m_driftSign;
        m_pitch = std::clamp(m_pitch, low, high);
    }
    if (!m_options.driftInSteps) {
        return m_pitch;
    }
    // The station's tuning corrects once a second: the heard pitch stands still in between.
    const double second = std::floor(time);
    // Takes off what has drifted since the last whole second: at 3.25 s, rising by 2 Hz a second,
    // that is 0.5 Hz.
    const double behind = (time - second) * m_driftSign * rate;
    return m_pitch - behind;
}

// Each period is one dip: the loss is 0 dB at both ends and fadeDepthDb in the middle, where 6 dB
// halves the amplitude. Times must not decrease, and the shortest period must be above 0 and no
// longer than the longest.
double PassSynthesizer::FadeGain(double time) {
    if (m_options.fadeDepthDb <= 0) {
        return 1;
    }
    while (time >= m_fadeStart + m_fadePeriod) {
        m_fadeStart += m_fadePeriod;
        m_fadePeriod = std::uniform_real_distribution<double>(
            m_options.fadePeriodMinSeconds, m_options.fadePeriodMaxSeconds)(m_fadeRandom);
    }
    const double phase = (time - m_fadeStart) / m_fadePeriod;
    const double depth = std::pow(std::sin(std::numbers::pi * phase), 2);
    return std::pow(10.0, -m_options.fadeDepthDb * depth / 20);
}

std::size_t PassSynthesizer::Render(std::span<float> block) {
    const double rate = m_options.sampleRate;
    const double carrierLevel = m_options.carrierOffsetHz
                                    ? m_amplitude * std::pow(10.0, m_options.carrierLevelDb / 20)
                                    : 0.0;
    const double carrierStep =
        m_options.carrierOffsetHz
            ? 2 * std::numbers::pi * (m_options.pitchHz + *m_options.carrierOffsetHz) / rate
            : 0.0;
    std::size_t written = 0;
    for (; written < block.size() && m_position < m_totalSamples; ++written, ++m_position) {
        const double time = static_cast<double>(m_position) / rate;
        // The phase is summed step by step, so a changing pitch bends the wave without a jump.
        // Wrapping it at a full turn keeps it precise over hours. It runs on through the gaps too.
        m_tonePhase = std::fmod(m_tonePhase + 2 * std::numbers::pi * Pitch(time) / rate,
                                2 * std::numbers::pi);
        double sample = m_amplitude * FadeGain(time) * Envelope(time) * std::sin(m_tonePhase);
        if (carrierLevel > 0) {
            m_carrierPhase = std::fmod(m_carrierPhase + carrierStep, 2 * std::numbers::pi);
            sample += carrierLevel * std::sin(m_carrierPhase);
        }
        if (m_noiseSigma > 0) {
            sample += m_noiseSigma * m_normal(m_noiseRandom);
        }
        block[written] = static_cast<float>(sample);
    }
    return written;
}

namespace {

/// Writes what `next` fills blocks with until it gives 0 samples.
std::string WriteBlocks(const std::string& path, int sampleRate, const std::string& format,
                        const std::function<std::size_t(std::span<float>)>& next) {
    const auto choice = std::find_if(Formats.begin(), Formats.end(),
                                     [&](const FormatChoice& f) { return f.name == format; });
    if (choice == Formats.end()) {
        return "unknown format '" + format + "'";
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = choice->format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // There is no handle to ask after a failed open; a null one gives libsndfile's last open
    // error.
    if (file == nullptr) {
        return sf_strerror(nullptr);
    }
    std::vector<float> block(8192);
    std::string error;
    while (const std::size_t count = next(block)) {
        if (sf_write_float(file, block.data(), static_cast<sf_count_t>(count)) !=
            static_cast<sf_count_t>(count)) {
            error = sf_strerror(file);
            break;
        }
    }
    // The file is closed after a failed write as well, and the write's error is kept over one from
    // closing. What was written so far stays on disk.
    if (sf_close(file) != 0 && error.empty()) {
        error = "cannot close the file";
    }
    return error;
}

}  // namespace

std::string WriteRecording(const std::string& path, PassSynthesizer& pass,
                           const std::string& format) {
    // Rendering goes on from where the pass stands, so one that was rendered to its end before
    // yields no samples here.
    return WriteBlocks(path, pass.SampleRate(), format,
                       [&pass](std::span<float> block) { return pass.Render(block); });
}

std::string WriteSamples(const std::string& path, std::span<const float> samples, int sampleRate,
                         const std::string& format) {
    return WriteBlocks(path, sampleRate, format, [&samples](std::span<float> block) {
        // The function's own span shrinks with each block: 20,000 samples go out as 8192, 8192 and
        // 3616, then a count of 0 ends the loop.
        const std::size_t count = std::min(block.size(), samples.size());
        std::copy_n(samples.begin(), count, block.begin());
        samples = samples.subspan(count);
        return count;
    });
}

std::vector<std::string> RecordingFormats() {
    std::vector<std::string> names;
    for (const FormatChoice& choice : Formats) {
        names.emplace_back(choice.name);
    }
    return names;
}

}  // namespace kelma::bench
