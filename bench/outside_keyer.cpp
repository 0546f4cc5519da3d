// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "outside_keyer.h"

#include "child_process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sndfile.h>
#include <sstream>
#include <thread>

namespace kelma::bench {

namespace {

// Gets recordings of lines keyed in Morse by an outside program, ebook2cw or cw, and keeps them in
// a cache folder. KeyOutside derives a file stem from the request and runs the program only when
// no recording with matching text is there. ebook2cw writes its audio file directly, while cw
// plays into a sound server as parec records the sink's monitor. Both ways put "VVV" before each
// line and three seconds of silence after it, and fresh and cached recordings alike end in
// ReadKeyedRecording.
constexpr int CaptureRate = 8000;
constexpr auto SilenceAfterLine = std::chrono::seconds(3);

// The newline after each line keeps the division into lines in the text, so {"ab"} and {"a", "b"}
// get different hashes and do not compare equal.
std::string TextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + '\n';
    }
    return text;
}

/// The cache's name for one keying: the keyer, its settings and a hash of the text. The
/// text itself is kept beside the recording and compared, so a collision cannot pass.
std::filesystem::path CacheStem(OutsideKeyer keyer, const std::vector<std::string>& lines,
                                double wpm, double toneHz, const std::filesystem::path& cache) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a
    for (const char letter : TextOf(lines)) {
        hash = (hash ^ static_cast<unsigned char>(letter)) * 0x100000001B3ULL;
    }
    std::ostringstream name;
    // Speed and tone are rounded just as they are for the programs' arguments, so 19.8 and 20.3
    // wpm share one recording. std::hex comes after both numbers and affects the hash alone.
    name << KeyerName(keyer) << '-' << std::lround(wpm) << "wpm-" << std::lround(toneHz) << "Hz-"
         << std::hex << hash;
    return cache / name.str();
}

// A file that cannot be opened reads as an empty string, which lets KeyOutside treat a missing
// text file as a mismatch.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool KeyWithEbook2cw(const std::vector<std::string>& lines, double wpm, double toneHz,
                     const std::filesystem::path& stem, std::string& error) {
    // ebook2cw's own command |S inserts milliseconds of silence.
    const std::filesystem::path input = stem.string() + ".input";
    {
        std::ofstream file(input, std::ios::binary);
        for (const std::string& line : lines) {
            // The 3000 ms must stay equal to SilenceAfterLine, so that both keyers leave the same
            // gap.
            file << "VVV " << line << " |S3000\n";
        }
        if (!file.flush()) {
            error = "cannot write " + input.string();
            return false;
        }
    }
    const std::string prefix = stem.string() + "-";
    ChildProcess program({"ebook2cw", "-w", std::to_string(std::lround(wpm)), "-f",
                          std::to_string(std::lround(toneHz)), "-s", std::to_string(CaptureRate),
                          "-o", prefix, input.string()},
                         false);
    if (!program.Started()) {
        std::filesystem::remove(input);
        error = program.Error();
        return false;
    }
    const int status = program.Wait();
    std::filesystem::remove(input);
    std::error_code failure;
    // Done with an error code rather than an exception: if the program left no such output, the
    // rename fails and the keying counts as failed even with status 0.
    std::filesystem::rename(prefix + "0000.mp3", stem.string() + ".mp3", failure);
    if (status != 0 || failure) {
        error = "ebook2cw failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

/// parec's raw samples as a WAV file the recording reader takes.
bool RawToWav(const std::filesystem::path& raw, const std::filesystem::path& wav,
              std::string& error) {
    const std::string bytes = ReadWhole(raw);
    // The division drops an incomplete last sample: 5 bytes give 2 samples, and only 4 bytes are
    // copied. The bytes are taken as they stand, so short must match parec's s16le layout.
    std::vector<short> samples(bytes.size() / sizeof(short));
    std::copy_n(bytes.data(), samples.size() * sizeof(short),
                reinterpret_cast<char*>(samples.data()));
    SF_INFO info{};
    info.samplerate = CaptureRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_write_short(file, samples.data(), count) == count;
    // sf_close stands first in the condition so that the file is closed even when the write came
    // up short.
    if (sf_close(file) != 0 || !written) {
        error = "cannot write " + wav.string();
        return false;
    }
    return true;
}

bool KeyWithCw(const std::vector<std::string>& lines, double wpm, double toneHz,
               const std::filesystem::path& stem, const std::string& sinkMonitor,
               std::string& error) {
    const std::filesystem::path raw = stem.string() + ".raw";
    ChildProcess capture({"parec", "-d", sinkMonitor, "--rate=" + std::to_string(CaptureRate),
                          "--channels=1", "--format=s16le", raw.string()},
                         false);
    if (!capture.Started()) {
        error = capture.Error();
        return false;
    }
    // Gives parec time to begin recording before the first line sounds; otherwise the start of
    // that line could be missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // One cw per line: it returns once the line has been played, and the silence after it
    // is then the recording's own.
    for (const std::string& line : lines) {
        ChildProcess player({"cw", "-s", "p", "-w", std::to_string(std::lround(wpm)), "-t",
                             std::to_string(std::lround(toneHz)), "-e", "-m"},
                            true);
        if (!player.Started()) {
            error = player.Error();
            return false;
        }
        player.Write("VVV " + line + "\n");
        // cw reads its input to the end, so the input has to be closed before Wait, or both
        // processes would wait for each other.
        player.CloseInput();
        if (const int status = player.Wait(); status != 0) {
            error = "cw failed (status " + std::to_string(status) +
                    "); is the test sound server running?";
            return false;
        }
        std::this_thread::sleep_for(SilenceAfterLine);
    }
    // parec records until it is stopped, so the interrupt must come before Wait. The last line's
    // silence has already passed by now and is in the recording.
    capture.Interrupt();
    if (capture.Wait() != 0) {
        error = "parec failed; is the test sound server running?";
        return false;
    }
    const bool converted = RawToWav(raw, stem.string() + ".wav", error);
    std::filesystem::remove(raw);
    return converted;
}

}  // namespace

const char* KeyerName(OutsideKeyer keyer) {
    return keyer == OutsideKeyer::Ebook2cw ? "ebook2cw" : "cw";
}

std::filesystem::path DefaultKeyerCache() {
    // An empty variable counts as unset. With /tmp/c the result is /tmp/c/kelma4-bench; with
    // neither variable set it is ./.cache/kelma4-bench.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
        return std::filesystem::path(cache) / "kelma4-bench";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".cache" / "kelma4-bench";
}

bool KeyOutside(OutsideKeyer keyer, const std::vector<std::string>& lines, double wpm,
                double toneHz, const std::filesystem::path& cache, const std::string& sinkMonitor,
                KeyedRecording& recording, std::string& error) {
    std::error_code failure;
    // The error code only keeps this from throwing; a folder that could not be made shows up
    // later, when the files in it cannot be written.
    std::filesystem::create_directories(cache, failure);
    const std::filesystem::path stem = CacheStem(keyer, lines, wpm, toneHz, cache);
    const std::filesystem::path text = stem.string() + ".txt";
    const std::string audio = stem.string() + (keyer == OutsideKeyer::Ebook2cw ? ".mp3" : ".wav");
    // The sink monitor is not part of the stem, so a recording made through one monitor is reused
    // for another.
    if (!std::filesystem::exists(audio) || ReadWhole(text) != TextOf(lines)) {
        const bool keyed = keyer == OutsideKeyer::Ebook2cw
                               ? KeyWithEbook2cw(lines, wpm, toneHz, stem, error)
                               : KeyWithCw(lines, wpm, toneHz, stem, sinkMonitor, error);
        if (!keyed) {
            return false;
        }
        // Written only after the keying succeeded, since matching text is what marks the audio
        // beside it as usable.
        std::ofstream file(text, std::ios::binary);
        file << TextOf(lines);
        if (!file.flush()) {
            error = "cannot write " + text.string();
            return false;
        }
    }
    return ReadKeyedRecording(audio, lines, recording, error);
}

}  // namespace kelma::bench
