// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/provisional_reading.h"

#include "audio/key_evidence.h"
#include "audio/morse_code.h"
#include "audio/recording_decoder.h"
#include "testsignals/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace {

using kelma::audio::DecoderOptions;
using kelma::audio::RecordingDecoder;
using kelma::audio::TranscribedLine;
using kelma::bench::PassOptions;
using kelma::bench::PassSynthesizer;

constexpr int Rate = 400;  // the decoder's baseband rate
constexpr int Unit = 24;   // 20 wpm

/// Keying written out in dot lengths: '=' keyed down and '_' up for one dot each, '+' keyed
/// and '~' up for a tenth of a dot.
std::vector<std::complex<float>> Keyed(const std::string& pattern) {
    std::vector<std::complex<float>> baseband;
    for (const char symbol : pattern) {
        const bool tenth = symbol == '+' || symbol == '~';
        const std::complex<float> value = symbol == '=' || symbol == '+' ? 1.0f : 0.0f;
        baseband.insert(baseband.end(), tenth ? Unit / 10 : Unit, value);
    }
    return baseband;
}

/// `text` keyed as a station would: dots, dashes and gaps of their lengths in dots.
std::string Morse(const std::string& text) {
    std::string pattern;
    for (const char letter : text) {
        if (letter == ' ') {
            pattern += "____";  // seven with the character gap before it
            continue;
        }
        for (const char element : kelma::audio::MorseElements(letter)) {
            pattern += element == '.' ? "=_" : "===_";
        }
        pattern += "__";
    }
    return pattern;
}

std::string Read(const std::string& pattern) {
    const std::vector<std::complex<float>> baseband = Keyed(pattern);
    // Key-down a hundred times the noise of a sum over a dot.
    const std::vector<float> noiseOfSum(baseband.size(), Unit * Unit / 100.0f);
    const std::vector<float> strength = kelma::audio::WindowStrength(baseband, noiseOfSum, Unit);
    const std::vector<float> level = kelma::audio::KeyDownLevel(strength, Rate);
    return kelma::audio::ReadKeyingGreedily(strength, level, kelma::audio::LevelBlock(Rate), Unit);
}

struct KeyingCase {
    const char* name;
    std::string pattern;
    std::string reading;
};

TEST(ReadKeyingGreedily, ReadsCompletedCharactersOfTheKeying) {
    const std::vector<KeyingCase> cases{
        {"LettersAndWords", "________" + Morse("CQ DE KELMA4 "), "CQ DE KELMA4"},
        {"DigitsAndPunctuation", "__" + Morse("73/5.? "), "73/5.?"},
        {"CharacterNotYetEndedIsLeftOut", "__" + Morse("AB") + "===_=_", "AB"},
        {"MarkStillKeyedIsLeftOut", "__" + Morse("AB") + "=====", "AB"},
        {"NoKeyingNothing", "______________", ""},
        {"MarkCutAtTheStartIsNotRead", "==___" + Morse("K "), "K"},
        {"NoCharacterOfTheAlphabet", "__" + Morse("E") + "=_=_=_=_=_=_=_=_=___" + Morse("E "),
         "E*E"},
        // Dots of one and a half and dashes of two and a half, with gaps within characters
        // of 1.8 and between them of 2.5.
        {"HandSent",
         "__" + std::string("=+++++_~~~~~~~~==+++++__~~~~~") +
             "==+++++_~~~~~~~~=+++++_~~~~~~~~=+++++__~~~~~" + "______" + "=+++++____",
         "AD E"},
    };
    for (const KeyingCase& row : cases) {
        EXPECT_EQ(Read(row.pattern), row.reading) << row.name;
    }
}

struct Heard {
    std::vector<TranscribedLine> lines;
    std::vector<double> linesHeardAt;  ///< seconds of audio fed when each line was read out
    struct Provisional {
        std::string text;
        std::size_t linesBefore;  ///< how many lines had been read out when it was told
        double seconds;           ///< of audio fed by then
    };
    std::vector<Provisional> provisional;
};

Heard Listen(const PassOptions& options, bool withProvisional) {
    PassSynthesizer pass(options);
    DecoderOptions live;
    live.live = true;
    Heard heard;
    double fedSeconds = 0;
    RecordingDecoder decoder(pass.SampleRate(), live, [&](const TranscribedLine& line) {
        heard.lines.push_back(line);
        heard.linesHeardAt.push_back(fedSeconds);
    });
    if (withProvisional) {
        decoder.SetProvisionalHandler([&](const std::string& text) {
            heard.provisional.push_back({text, heard.lines.size(), fedSeconds});
        });
    }
    // A sound card's blocks: a tenth of a second each.
    std::vector<float> block(static_cast<std::size_t>(pass.SampleRate() / 10));
    while (const std::size_t count = pass.Render(block)) {
        decoder.Put(std::span<const float>(block.data(), count));
        fedSeconds += static_cast<double>(count) / pass.SampleRate();
    }
    decoder.Finish();
    return heard;
}

/// The fewest edits that make `reading` a beginning of `sent`.
std::size_t EditsFromABeginning(const std::string& reading, const std::string& sent) {
    // Row by row over the reading; a column per prefix of what was sent.
    std::vector<std::size_t> row(sent.size() + 1);
    for (std::size_t j = 0; j <= sent.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= reading.size(); ++i) {
        std::vector<std::size_t> next(sent.size() + 1);
        next[0] = i;
        for (std::size_t j = 1; j <= sent.size(); ++j) {
            const std::size_t swap = row[j - 1] + (reading[i - 1] == sent[j - 1] ? 0 : 1);
            next[j] = std::min({swap, row[j] + 1, next[j - 1] + 1});
        }
        row = std::move(next);
    }
    return *std::min_element(row.begin(), row.end());
}

/// By when, at the latest, each character of `line` has been keyed, in seconds from its
/// start; blanks left out. Hand-sent keying stretches each element and gap by up to `jitter`
/// and word gaps to nine dots.
std::vector<double> LatestCharacterEnds(const std::string& line, double wpm, double jitter) {
    const double unit = 1.2 / wpm * (1 + jitter);
    std::vector<double> ends;
    double units = 0;
    bool firstInWord = true;
    for (const char letter : line) {
        if (letter == ' ') {
            units += jitter > 0 ? 9 : 7;
            firstInWord = true;
            continue;
        }
        units += firstInWord ? 0 : 3;
        firstInWord = false;
        const std::string_view elements = kelma::audio::MorseElements(letter);
        for (std::size_t index = 0; index < elements.size(); ++index) {
            units += (index > 0 ? 1 : 0) + (elements[index] == '-' ? 3 : 1);
        }
        ends.push_back(units * unit);
    }
    return ends;
}

std::size_t Characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char letter) { return letter != ' '; }));
}

struct ListenCase {
    const char* name;
    double wpm;
    std::optional<double> snrDb;
    double jitter;
};

class ProvisionalListening : public testing::TestWithParam<ListenCase> {};

TEST_P(ProvisionalListening, ShowsEachCharacterSoonAfterItIsKeyedUntilTheLineIsRead) {
    // The tone is mixed a second and a half after it is heard; a character shows once its
    // gap has begun, at the next look for a pause.
    constexpr double MostLateSeconds = 2.5;
    // Until then the first line's own keying tells the speed.
    constexpr double SpeedJudgedSeconds = 8;
    // A greedy reading may take a character for another before more of the line is heard.
    constexpr std::size_t MostEdits = 2;
    PassOptions options;
    options.frameCount = 2;
    options.seed = 7;
    options.wpm = GetParam().wpm;
    options.snrDb = GetParam().snrDb;
    options.jitter = GetParam().jitter;
    options.leadSeconds = 6;
    const Heard heard = Listen(options, true);
    const PassSynthesizer pass(options);
    ASSERT_EQ(heard.lines.size(), pass.Lines().size());

    for (std::size_t line = 0; line < pass.Lines().size(); ++line) {
        const std::string& sent = pass.Lines()[line];
        const std::vector<double> ends = LatestCharacterEnds(sent, options.wpm, options.jitter);
        const double start = pass.LineStarts()[line];
        const double soonest = line == 0 ? SpeedJudgedSeconds : 0;
        // What showed at each tenth of a second while the line was sent and read.
        std::string shown;
        std::size_t told = 0;
        for (double seconds = start; told < heard.provisional.size(); seconds += 0.1) {
            for (; told < heard.provisional.size() && heard.provisional[told].seconds <= seconds;
                 ++told) {
                if (heard.provisional[told].linesBefore == line) {
                    shown = heard.provisional[told].text;
                }
            }
            if (heard.lines.size() > line &&
                std::any_of(heard.provisional.begin(), heard.provisional.begin() + told,
                            [&](const auto& p) { return p.linesBefore > line; })) {
                break;  // read out
            }
            const auto keyed =
                static_cast<std::size_t>(std::count_if(ends.begin(), ends.end(), [&](double end) {
                    return start + std::max(end + MostLateSeconds, soonest) <= seconds;
                }));
            ASSERT_GE(Characters(shown), keyed) << "line " << line << " at " << seconds << " s";
            EXPECT_LE(EditsFromABeginning(shown, sent), MostEdits)
                << "line " << line << " showed '" << shown << "'";
        }
        EXPECT_EQ(shown, sent) << "the whole line showed before it was read";
    }
    // Each line's reading ends what showed of it: nothing shows from the moment it comes.
    std::size_t read = 0;
    for (const Heard::Provisional& provisional : heard.provisional) {
        if (provisional.linesBefore > read) {
            EXPECT_EQ(provisional.text, "") << "line " << read << " still showed once read";
            EXPECT_EQ(provisional.seconds, heard.linesHeardAt[read]) << "line " << read;
            read = provisional.linesBefore;
        }
    }
    ASSERT_FALSE(heard.provisional.empty());
    EXPECT_EQ(heard.provisional.back().text, "");
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndKeying, ProvisionalListening,
                         testing::Values(ListenCase{"Wpm20Clean", 20, std::nullopt, 0},
                                         ListenCase{"Wpm12Noisy", 12, 6.0, 0},
                                         ListenCase{"Wpm30HandSent", 30, std::nullopt, 0.15}),
                         [](const testing::TestParamInfo<ListenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProvisionalListening, LeavesTheLinesReadAsTheyWere) {
    PassOptions options;
    options.frameCount = 3;
    options.seed = 12;
    options.snrDb = -3.0;
    options.fadeDepthDb = 10;
    const Heard plain = Listen(options, false);
    const Heard watched = Listen(options, true);
    ASSERT_EQ(watched.lines.size(), plain.lines.size());
    for (std::size_t index = 0; index < plain.lines.size(); ++index) {
        EXPECT_EQ(watched.lines[index].text, plain.lines[index].text);
        EXPECT_EQ(watched.lines[index].confidence, plain.lines[index].confidence);
        EXPECT_EQ(watched.lines[index].rivals, plain.lines[index].rivals);
        EXPECT_EQ(watched.lines[index].startSeconds, plain.lines[index].startSeconds);
        EXPECT_EQ(watched.lines[index].endSeconds, plain.lines[index].endSeconds);
    }
    EXPECT_FALSE(watched.provisional.empty());
}

}  // namespace
