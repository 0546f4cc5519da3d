// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/line_search.h"

#include "audio/line_grammar.h"
#include "audio/morse_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kelma::audio::BuildLineGrammar;
using kelma::audio::GrammarCosts;
using kelma::audio::LineGrammar;
using kelma::audio::LineSearch;
using kelma::audio::SteppedLine;

constexpr int StepsPerUnit = 4;
/// Evidence of a clear signal: every step sure of key-down or key-up, as after a few dB.
constexpr float Sure = 3;

/// Keying made certain: what the search sees of `text` keyed exactly, with word gaps of
/// `wordGapUnits` dot lengths and `silenceUnits` of key-up before and after.
std::vector<float> KeyedEvidence(const std::string& text, double wordGapUnits,
                                 double silenceUnits) {
    std::vector<float> evidence;
    const auto add = [&](double units, float value) {
        evidence.insert(evidence.end(), static_cast<std::size_t>(units * StepsPerUnit), value);
    };
    add(silenceUnits, -Sure);
    bool first = true;
    for (const char letter : text) {
        if (letter == ' ') {
            add(wordGapUnits - 3, -Sure);
            continue;
        }
        if (!first) {
            add(3, -Sure);
        }
        first = false;
        bool firstElement = true;
        for (const char element : kelma::audio::MorseElements(letter)) {
            if (!firstElement) {
                add(1, -Sure);
            }
            firstElement = false;
            add(element == '-' ? 3 : 1, Sure);
        }
    }
    add(silenceUnits, -Sure);
    return evidence;
}

std::vector<SteppedLine> Read(const std::vector<float>& evidence) {
    static const LineGrammar grammar = BuildLineGrammar(StepsPerUnit, GrammarCosts{});
    LineSearch search;
    return search.Run(grammar, evidence);
}

const std::string Groups = "00 B4 1E 20 90 88 80 70 9 5 A 3 A";

struct KeyedCase {
    const char* name;
    std::string keyed;
    double wordGapUnits;
    double silenceUnits;
    /// What is read, line by line; the beacon line last.
    std::vector<std::string> read;
};

void PrintTo(const KeyedCase& keyed, std::ostream* out) {
    *out << keyed.name;
}

class KeyedLine : public testing::TestWithParam<KeyedCase> {};

TEST_P(KeyedLine, ReadsOneBeaconLineWithItsHeaderAsTheBeaconSendsIt) {
    const KeyedCase& keyed = GetParam();
    const std::vector<SteppedLine> lines =
        Read(KeyedEvidence(keyed.keyed, keyed.wordGapUnits, keyed.silenceUnits));
    std::vector<std::string> texts;
    for (const SteppedLine& line : lines) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, keyed.read);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().beacon);
    for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
        EXPECT_FALSE(lines[index].beacon) << lines[index].text;
    }
    EXPECT_EQ(lines.back().confidence.size(), lines.back().text.size());
}

INSTANTIATE_TEST_SUITE_P(
    HeadersGapsAndEnds, KeyedLine,
    testing::Values(
        KeyedCase{"CallSignFirst", "QX7KVN KELMA " + Groups, 7, 40, {"QX7KVN KELMA " + Groups}},
        KeyedCase{"NameFirst", "KELMA QX7KVN " + Groups, 7, 40, {"KELMA QX7KVN " + Groups}},
        KeyedCase{"PreambleThenCallSign",
                  "VVV QX7KVN KELMA " + Groups,
                  7,
                  40,
                  {"VVV", "QX7KVN KELMA " + Groups}},
        KeyedCase{"PreambleThenName",
                  "VVV KELMA QX7KVN " + Groups,
                  7,
                  40,
                  {"VVV", "KELMA QX7KVN " + Groups}},
        // Some keyers stretch the word gap to ten dot lengths and more.
        KeyedCase{
            "WordGapsOfTenDots", "QX7KVN KELMA " + Groups, 10, 40, {"QX7KVN KELMA " + Groups}},
        KeyedCase{"WordGapsOfFourteenDots",
                  "VVV KELMA QX7KVN " + Groups,
                  14,
                  40,
                  {"VVV", "KELMA QX7KVN " + Groups}},
        // The first letters lost after a pause, or heard as others: the header is known.
        KeyedCase{
            "CallSignsFirstLettersLost", "UVN KELMA " + Groups, 7, 40, {"QX7KVN KELMA " + Groups}},
        KeyedCase{"CallSignHeardWrongAtItsStart",
                  "5EX7KVN KELMA " + Groups,
                  7,
                  40,
                  {"QX7KVN KELMA " + Groups}},
        KeyedCase{"NameHeardWrong", "QX7KVN KELNA " + Groups, 7, 40, {"QX7KVN KELMA " + Groups}},
        // The stretch ends right after the line, as a recording may.
        KeyedCase{"EndsWithTheLine", "QX7KVN KELMA " + Groups, 7, 1, {"QX7KVN KELMA " + Groups}}),
    [](const testing::TestParamInfo<KeyedCase>& info) { return std::string(info.param.name); });

TEST(LineSearch, HeaderCharactersNotHeardAsThemselvesAreNotSure) {
    const std::vector<SteppedLine> lines = Read(KeyedEvidence("UVN KELMA " + Groups, 7, 40));
    ASSERT_EQ(lines.size(), 1u);
    const SteppedLine& line = lines[0];
    ASSERT_EQ(line.text.substr(0, 12), "QX7KVN KELMA");
    // Q, X, 7 and K were not keyed; V and N and the name were.
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(line.confidence[index], 0) << index;
    }
    for (std::size_t index = 4; index < 12; ++index) {
        EXPECT_GT(line.confidence[index], 0.9) << index;
    }
}

TEST(LineSearch, LineBeginsWithItsHeaderNotWithWhatCameBefore) {
    // The end of a VVV just before a line, as a search window that begins inside it sees it:
    // taken for what a pause left of the header, it must not pull the line's start back into
    // the line before, whose window has already read it.
    const std::vector<SteppedLine> lines = Read(KeyedEvidence("V QX7KVN KELMA " + Groups, 7, 40));
    ASSERT_FALSE(lines.empty());
    const SteppedLine& line = lines.back();
    EXPECT_EQ(line.text, "QX7KVN KELMA " + Groups);
    const int headerStart = (40 + 9 + 7) * StepsPerUnit;  // silence, V and a word gap
    EXPECT_GE(line.startStep, headerStart - StepsPerUnit);
}

TEST(LineSearch, CharacterMadeUnsureNamesWhatElseItMayHaveBeen) {
    std::vector<float> evidence = KeyedEvidence("QX7KVN KELMA " + Groups, 7, 40);
    // The last A's dash lost in a fade: A and E fit alike.
    auto last = std::find_if(evidence.rbegin(), evidence.rend(), [](float e) { return e > 0; });
    for (; last != evidence.rend() && *last > 0; ++last) {
        *last = 0;
    }
    const std::vector<SteppedLine> lines = Read(evidence);
    ASSERT_EQ(lines.size(), 1u);
    const SteppedLine& line = lines[0];
    ASSERT_EQ(line.rivals.size(), line.text.size());
    const std::size_t unsure = line.text.size() - 1;
    EXPECT_LT(line.confidence[unsure], 0.9);
    const char other = line.text[unsure] == 'A' ? 'E' : 'A';
    EXPECT_EQ(line.rivals[unsure].substr(0, 1), std::string(1, other)) << line.text;
    // Characters heard clearly have none.
    EXPECT_EQ(line.rivals[unsure - 2], "");
}

TEST(LineSearch, FreeTextThatMerelyLooksLikeAPayloadIsNoBeaconLine) {
    const std::vector<SteppedLine> lines =
        Read(KeyedEvidence("QXTI TAH N KELN A 0: B0 4TE J", 7, 40));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "QXTI TAH N KELN A 0: B0 4TE J");
    EXPECT_FALSE(lines[0].beacon);
}

TEST(LineSearch, SteadyCarrierIsNoKeying) {
    std::vector<float> evidence(40 * StepsPerUnit, -Sure);
    evidence.insert(evidence.end(), 600 * StepsPerUnit, Sure);
    evidence.insert(evidence.end(), 40 * StepsPerUnit, -Sure);
    EXPECT_TRUE(Read(evidence).empty());
}

}  // namespace
